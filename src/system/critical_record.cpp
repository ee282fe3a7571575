// Taking the critical-error record.
#include "system/critical_record.h"

#include "system/services.h"

namespace critical_record {
namespace {

// The int 24h code of a write-protected disk, in the low byte of the record; no record has FFh.
constexpr uint8_t write_protected = 0x00;

}  // namespace

uint16_t take() {
    uint16_t record = dos::take_critical_error();
    if (static_cast<uint8_t>(record) == write_protected) {
        dos::disk_reset();
        dos::take_critical_error();  // one met during the reset is dropped
    }
    return record;
}

}  // namespace critical_record
