// The listing's fast path of QUORBEL.COM, and of the host build on an x86 host.
#include "system/line_scan.h"

#include "system/dos/line_scan_386.h"

namespace line_scan {

void take_lines(const uint8_t*& stop, const uint8_t*& at, uint32_t& left) { take_lines_386(stop, at, left); }

}  // namespace line_scan
