// The listing's fast path of the host build where the 386 form is not linked.
#include "system/line_scan.h"

#include "sim/line_scan_portable.h"

namespace line_scan {

void take_lines(const uint8_t*& stop, const uint8_t*& at, uint32_t& left) { take_lines_portable(stop, at, left); }

}  // namespace line_scan
