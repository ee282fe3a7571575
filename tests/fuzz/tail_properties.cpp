// The properties of a command tail's reading and split.
#include "fuzz/tail_properties.h"

#include "fuzz/fuzz_check.h"

namespace fuzz {

Road road_of(const std::string& tail) {
    if (tail.empty()) return Road::no_arguments;
    if (tail == "?" || tail == "/?") return Road::usage;
    return tail.find(' ') == std::string::npos ? Road::missing_output_name : Road::job;
}

std::string tail_fault(const uint8_t (&psp)[127], const std::string& tail) {
    if (tail.size() > 126) return std::to_string(tail.size()) + " bytes";
    for (char c : tail) {
        if (c >= 'a' && c <= 'z') return "lower case in " + escaped(tail);
        if (c == '\r' || c == '\0') return "a CR or NUL in " + escaped(tail);
    }
    size_t skipped = 0;
    while (skipped < 127 && psp[skipped] == ' ') ++skipped;
    if (!tail.empty() && tail[0] == ' ') return "a leading blank in " + escaped(tail);
    if (skipped + tail.size() > 127) return escaped(tail) + " is longer than what follows the blanks";
    for (size_t i = 0; i < tail.size(); ++i) {
        uint8_t given = psp[skipped + i], upper = given >= 'a' && given <= 'z' ? given - 32 : given;
        if (static_cast<uint8_t>(tail[i]) != upper) return "byte " + std::to_string(i) + " of " + escaped(tail) + " is not the one given";
    }
    size_t end = skipped + tail.size();
    if (tail.size() < 126 && end < 127 && psp[end] != '\r' && psp[end] != 0)
        return escaped(tail) + " ends before a byte that is no CR or NUL";
    return "";
}

std::string split_fault(const std::string& tail, const std::string& source, const std::string& output) {
    if (source.find(' ') != std::string::npos) return "a blank in the source " + escaped(source);
    if (source + " " + output != tail) return escaped(source) + " and " + escaped(output) + " do not make " + escaped(tail);
    return "";
}

}  // namespace fuzz
