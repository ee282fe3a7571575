// Mapping refused services to the program's failures.
#include "system/file_failure.h"

#include "system/services.h"
#include "system/trap.h"

namespace {

// The int 24h code of a write-protected disk, in the low byte of what the handler recorded.
constexpr uint8_t write_protected = 0x00;

// DOS 3 and later name a sharing or lock violation in the extended error; DOS 2 has none.
bool has_extended_error() { return dos::version() >= 0x0300; }
bool conflict(uint16_t extended) { return extended == 0x20 || extended == 0x21; }

// The failures of the int 24h codes 00h to 0Ah; every later code is a device I/O error.
constexpr Failure failure_by_code[] = {
    Failure::permission_denied,   // 00h write-protected
    Failure::device_unavailable,  // 01h unknown unit
    Failure::disk_not_ready,      // 02h
    Failure::device_io_error,     Failure::device_io_error, Failure::device_io_error, Failure::device_io_error,
    Failure::disk_media_error,    // 07h unknown media
    Failure::device_io_error,     Failure::device_io_error,
    Failure::device_fault,        // 0Ah write fault
};

Failure failure_of_critical(uint8_t code) {
    if (has_extended_error() && conflict(dos::critical_extended_error())) return Failure::permission_denied;
    return code < sizeof failure_by_code ? failure_by_code[code] : Failure::device_io_error;
}

}  // namespace

void take_critical_error(const void* step_call) {
    uint16_t critical = dos::take_critical_error();
    if (critical == dos::no_critical_error) return;
    uint8_t code = static_cast<uint8_t>(critical);
    Failure failure = failure_of_critical(code);
    if (code == write_protected) {
        dos::disk_reset();
        dos::take_critical_error();  // one met during the reset is ignored
    }
    if (step_call) trap::fail(failure, step_call);
}

// Asked right after the refused service: any later DOS call may change the extended error.
bool sharing_conflict() { return has_extended_error() && conflict(dos::extended_error()); }

Failure read_failure() { return sharing_conflict() ? Failure::permission_denied : Failure::path_file_access_error; }
