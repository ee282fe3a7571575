// The listing's fast path in plain C++, a byte at a time: the contract is take_lines's
// (system/line_scan.h), for hosts that are not x86.
#pragma once
#include <stdint.h>

namespace line_scan {

inline void take_lines_portable(const uint8_t*& stop, const uint8_t*& at, uint32_t& left) {
    const uint8_t* p = stop;
    for (;;) {
        while (*p > 0x1A) ++p;
        if (p[0] != '\r' || p[1] != '\n') break;
        p += 2;
        at = p;
        if (--left == 0) break;
    }
    stop = p;
}

}  // namespace line_scan
