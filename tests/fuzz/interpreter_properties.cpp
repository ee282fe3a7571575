// The properties of the interpreter's path and command tail.
#include "fuzz/interpreter_properties.h"

#include "fuzz/fuzz_check.h"

namespace fuzz {
namespace {

const std::string comspec = "COMSPEC=";

uint8_t byte_at(const Environment& e, size_t i) { return e.present && i < e.bytes.size() ? e.bytes[i] : 0; }

// Where each entry starts: the block is entries each ended by a zero, up to an empty one.
std::vector<size_t> entry_starts(const Environment& e) {
    std::vector<size_t> starts;
    for (size_t at = 0; byte_at(e, at) != 0; ++at) {
        starts.push_back(at);
        while (byte_at(e, at) != 0) ++at;
    }
    return starts;
}

bool holds_at(const Environment& e, size_t at, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (byte_at(e, at + i) != static_cast<uint8_t>(text[i])) return false;
    return true;
}

// The start of the first entry that begins with "COMSPEC=", or npos.
size_t first_comspec(const Environment& e) {
    for (size_t s : entry_starts(e))
        if (holds_at(e, s, comspec)) return s;
    return std::string::npos;
}

}  // namespace

std::string path_fault(const Environment& environment, const std::string& path) {
    size_t first = first_comspec(environment);
    if (first == std::string::npos)
        return path == "\\COMMAND.COM" ? "" : "no COMSPEC entry, yet " + escaped(path) + " was started";
    if (!holds_at(environment, first, comspec + path) || byte_at(environment, first + comspec.size() + path.size()) != 0)
        return "the first COMSPEC entry does not hold " + escaped(path) + " and its zero";
    return "";
}

bool names_too_long_a_path(const Environment& environment) {
    size_t first = first_comspec(environment);
    if (first == std::string::npos) return false;
    for (size_t i = 0; i <= 127; ++i)
        if (byte_at(environment, first + comspec.size() + i) == 0) return false;
    return true;
}

std::string tail_fault(const std::vector<uint8_t>& tail, const std::string& command) {
    const std::string got(tail.begin(), tail.end());
    if (tail.size() > 128) return std::to_string(tail.size()) + " bytes of tail";
    if (tail.size() < 5 || tail.back() != '\r') return escaped(got) + " has no count, \"/C \" and CR";
    if (tail[0] != tail.size() - 2) return "count " + std::to_string(tail[0]) + " in " + escaped(got);
    if (got.compare(1, 3, "/C ") != 0) return escaped(got) + " does not begin with \"/C \"";
    if (got.substr(4, got.size() - 5) != command) return escaped(got) + " does not hold " + escaped(command);
    return "";
}

}  // namespace fuzz
