// The COMSPEC search and the interpreter's command tail.
#include "fuzz/interpreter_rules.h"

namespace fuzz {

std::string interpreter_path(const std::vector<uint8_t>& environment, bool has_environment) {
    auto at = [&](size_t i) -> uint8_t { return has_environment && i < environment.size() ? environment[i] : 0; };
    const std::string name = "COMSPEC=";
    for (size_t entry = 0; at(entry) != 0;) {
        bool match = true;
        for (size_t i = 0; i < name.size() && match; ++i) match = at(entry + i) == static_cast<uint8_t>(name[i]);
        if (match) {
            std::string value;
            for (size_t i = entry + name.size(); at(i) != 0; ++i) value += static_cast<char>(at(i));
            return value;
        }
        while (at(entry) != 0) ++entry;
        ++entry;  // past the entry's zero
    }
    return "\\COMMAND.COM";
}

std::vector<uint8_t> interpreter_tail(const std::string& command) {
    std::vector<uint8_t> tail = {static_cast<uint8_t>(3 + command.size()), '/', 'C', ' '};
    tail.insert(tail.end(), command.begin(), command.end());
    tail.push_back('\r');
    return tail;
}

}  // namespace fuzz
