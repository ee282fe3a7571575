// File name parsing as int 21h 29h does it for names without a path.
#include "sim/parse_name.h"

#include <cstring>

namespace sim {
namespace {

bool is_separator(char c) { return std::strchr(":.;,=+ \t", c) != nullptr && c != 0; }

bool is_terminator(char c) {
    return static_cast<uint8_t>(c) <= 0x20 || std::strchr(".\"/\\[]:|<>+=;,", c) != nullptr;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Copies a field of up to width characters; "*" fills the rest with "?".
const char* field(const char* p, uint8_t* into, int width) {
    int i = 0;
    while (!is_terminator(*p)) {
        if (*p == '*') {
            while (i < width) into[i++] = '?';
            ++p;
            continue;
        }
        if (i < width) into[i++] = static_cast<uint8_t>(upper(*p));
        ++p;
    }
    return p;
}

}  // namespace

const char* parse_file_name(const char* text, uint8_t option, uint8_t* fcb) {
    const char* p = text;
    if (option & 1)
        while (is_separator(*p)) ++p;
    else
        while (*p == ' ' || *p == '\t') ++p;

    if (upper(p[0]) >= 'A' && upper(p[0]) <= 'Z' && p[1] == ':') {  // nothing read past a terminator
        fcb[0] = static_cast<uint8_t>(upper(p[0]) - 'A' + 1);
        p += 2;
    } else if (!(option & 2)) {
        fcb[0] = 0;
    }
    std::memset(fcb + 12, 0, 4);  // the current block and the record size, as kernels do
    uint8_t name[8], extension[3];
    std::memset(name, ' ', sizeof name);
    std::memset(extension, ' ', sizeof extension);
    const char* start = p;
    p = field(p, name, 8);
    if (p != start || !(option & 4)) std::memcpy(fcb + 1, name, 8);
    if (*p == '.') {
        p = field(p + 1, extension, 3);
        std::memcpy(fcb + 9, extension, 3);
    } else if (!(option & 8)) {
        std::memcpy(fcb + 9, extension, 3);
    }
    return p;
}

}  // namespace sim
