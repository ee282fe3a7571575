// The line rules, byte by byte.
#include "fuzz/line_rules.h"

namespace fuzz {

std::vector<std::string> lines_by_rules(const std::string& file) {
    const std::string content = file.substr(0, file.find('\x1A'));
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < content.size()) {
        std::string line;
        char previous = 0;  // the byte before this one in the file, NUL included
        while (at < content.size()) {
            char c = content[at++];
            if (c == '\r' && previous != '\n') {
                if (at < content.size() && content[at] == '\n') ++at;
                break;
            }
            if (c != '\0') line += c;
            previous = c;
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace fuzz
