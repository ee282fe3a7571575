// The listing's fast path: the lines that a run of ordinary bytes (above 1Ah) and a CR LF make.
// QUORBEL.COM links the 386 form (src/system/dos/line_scan.cpp). The host build links the same
// form on an x86 host, and a plain C++ form of the same contract on any other host or when
// QUORBEL_PORTABLE_LINE_SCAN is set (tests/sim/line_scan.cpp).
#pragma once
#include <stdint.h>

namespace line_scan {

// Takes lines from stop on, at most left of them. It returns with left 0, stop and at past the last
// line taken; or with stop on the first byte up to 1Ah that is not the CR of a CR LF, and at on
// the start of its line. A byte up to 1Ah must lie ahead, with four readable bytes from it; left
// must not be 0.
void take_lines(const uint8_t*& stop, const uint8_t*& at, uint32_t& left);

}  // namespace line_scan
