// What a refused file or directory service stands for: a critical error met on the way, a sharing
// or lock conflict, or the service's own error code.
#pragma once
#include "system/failure.h"

// The failure of a critical error the int 24h handler met, if there was one; after a
// write-protected disk the disk buffers are reset first.
bool critical_failure(Failure& failure);

// The failure of a critical error met, if there was one; else the one given.
Failure critical_or(Failure otherwise);

// DOS 3 and later: the extended error names a sharing or lock violation.
bool sharing_conflict();

// A refused read or close: "Permission denied" on a conflict, else "Path/File access error".
Failure read_failure();
