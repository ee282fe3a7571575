// Completing a name to a full path: drive, current directory, name, in upper case.
#include "system/full_path.h"

#include "system/file_failure.h"
#include "system/services.h"
#include "system/trap.h"
#include "system/sections.h"

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

__attribute__((noinline)) const char* full_path(const char* name) {
    // Drive, directory, the 8.3 name. Not a transient buffer: the clean-up forms the path after a
    // take-back that DOS may have refused, when those lie beyond the block.
    AFTER_START static char path[3 + 64 + 1 + 8 + 1 + 3 + 1];
    uint8_t drive = dos::current_drive();
    bool present = dos::drive_present(static_cast<uint8_t>(drive + 1));
    fail_on_critical_error();
    if (!present) trap::fail_step(Failure::device_unavailable);
    path[0] = static_cast<char>('A' + drive);
    path[1] = ':';
    path[2] = '\\';
    dos::Result r = dos::current_directory(static_cast<uint8_t>(drive + 1), path + 3);
    fail_on_critical_error();
    if (r.failed) trap::fail_step(Failure::device_unavailable);
    char* end = path + 3;
    while (*end) ++end;
    if (end != path + 3) *end++ = '\\';
    while ((*end++ = *name++) != 0) {
    }
    for (end = path + 3; *end; ++end) *end = upper(*end);
    return path;
}
