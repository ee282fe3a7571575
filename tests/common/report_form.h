// Reading a full report in the bytes written through 06h: CR LF, the failure text, the place, and an
// address of four upper-case hexadecimal digits, a colon and four more.
#pragma once
#include <string>

#include "common/program_texts.h"

namespace report_form {

inline bool is_hex4(const std::string& s, size_t at) {
    if (at + 4 > s.size()) return false;
    for (size_t i = at; i < at + 4; ++i)
        if (!(s[i] >= '0' && s[i] <= '9') && !(s[i] >= 'A' && s[i] <= 'F')) return false;
    return true;
}

// The failure text of the first full report; the bytes themselves when they hold none, so that a
// message shows what came instead.
inline std::string first_failure(const std::string& bytes) {
    size_t place = bytes.find(texts::report_place);
    if (bytes.compare(0, 2, "\r\n") != 0 || place == std::string::npos) return bytes;
    return bytes.substr(2, place - 2);
}

}  // namespace report_form
