// What a refused file or directory service stands for: a critical error met on the way, a sharing
// or lock conflict, or the service's own error code.
#pragma once
#include "system/failure.h"

// Takes the critical error the int 24h handler recorded, if there is one: after a write-protected
// disk the disk buffers are reset first. Its failure then fails the step whose call returns to
// step_call, or is dropped when step_call is null.
void take_critical_error(const void* step_call);

// After every file or directory service: a critical error met on the way fails the step, whatever
// the service returned. The handler answers the kernel Fail or Ignore, and a kernel may retry a
// failed call and then report success, so only the record tells.
[[gnu::always_inline]] inline void fail_on_critical_error() { take_critical_error(__builtin_return_address(0)); }

// DOS 3 and later: the extended error names a sharing or lock violation.
bool sharing_conflict();

// A refused read or close: "Permission denied" on a conflict, else "Path/File access error".
Failure read_failure();
