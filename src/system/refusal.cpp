// Mapping refused services to the program's failures.
#include "system/refusal.h"

#include "system/critical_record.h"
#include "system/trap.h"

namespace refusal {
namespace {

// DOS 3 and later name a sharing or lock violation in the extended error; DOS 2 has none.
bool has_extended_error() { return dos::version() >= 0x0300; }
bool conflict(uint16_t extended) { return extended == 0x20 || extended == 0x21; }

// Asked right after the refused service: any later DOS call may change the extended error.
bool sharing_conflict() { return has_extended_error() && conflict(dos::extended_error()); }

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

// The critical error the int 24h handler recorded, if there is one, fails the step. The extended
// error may be the disk reset's by now, which only a write-protected disk makes, and that is
// "Permission denied" either way.
void fail_on_critical_error(const void* step_call) {
    uint16_t record = critical_record::take();
    if (record != dos::no_critical_error) trap::fail(failure_of_critical(static_cast<uint8_t>(record)), step_call);
}

// A refused read or close.
void read_or_close(dos::Result r, const void* step_call) {
    fail_on_critical_error(step_call);
    if (r.failed) trap::fail(sharing_conflict() ? Failure::permission_denied : Failure::path_file_access_error, step_call);
}

}  // namespace

void open(dos::Result r, const void* step_call) {
    fail_on_critical_error(step_call);
    if (!r.failed) return;
    trap::fail(r.value == 3   ? Failure::path_not_found
               : r.value == 4 ? Failure::too_many_files
               : r.value != 5 ? Failure::file_not_found
               : sharing_conflict() ? Failure::permission_denied
                                    : Failure::path_file_access_error,
               step_call);
}

void read(dos::Result r, const void* step_call) { read_or_close(r, step_call); }
void close(dos::Result r, const void* step_call) { read_or_close(r, step_call); }

bool find(dos::Result r, const void* step_call) {
    fail_on_critical_error(step_call);
    return !r.failed;
}

void remove(dos::Result r, const void* step_call) {
    fail_on_critical_error(step_call);
    if (r.failed) trap::fail(r.value == 5 ? Failure::path_file_access_error : Failure::file_not_found, step_call);
}

void drive(bool present, const void* step_call) {
    fail_on_critical_error(step_call);
    if (!present) trap::fail(Failure::device_unavailable, step_call);
}

void directory(dos::Result r, const void* step_call) { drive(!r.failed, step_call); }

void resize(dos::ResizeResult r, Failure short_failure, const void* step_call) {
    if (!r.failed) return;
    trap::fail(r.error == 8   ? short_failure
               : r.error == 7 ? Failure::memory_arena_error
                              : Failure::far_heap_corrupt,
               step_call);
}

void exec(dos::Result r, const void* step_call) {
    if (r.failed) trap::fail(r.value == 8 ? Failure::out_of_memory : Failure::illegal_function_call, step_call);
}

}  // namespace refusal
