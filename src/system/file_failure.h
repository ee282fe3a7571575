// What a refused file or directory service stands for: a critical error met on the way, a sharing
// or lock conflict, or the service's own error code.
#pragma once
#include "system/failure.h"
#include "system/trap.h"

// The failure of a critical error the int 24h handler met, if there was one; after a
// write-protected disk the disk buffers are reset first.
bool critical_failure(Failure& failure);

// After every file or directory service: a critical error met on the way fails the step, whatever
// the service returned. The handler answers the kernel Fail or Ignore, and a kernel may retry a
// failed call and then report success, so only the record tells.
void fail_on_critical_error_at(const void* step_call);
[[gnu::always_inline]] inline void fail_on_critical_error() { fail_on_critical_error_at(__builtin_return_address(0)); }

// DOS 3 and later: the extended error names a sharing or lock violation.
bool sharing_conflict();

// A refused read or close: "Permission denied" on a conflict, else "Path/File access error".
Failure read_failure();
