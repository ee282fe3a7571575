// The record of a critical error that the program's int 24h handler met inside a service: taken
// right after each file, directory or output service that can meet one. Below the console and the
// failure mapping alike: the console drops what it takes, the mapping fails the step with it.
#pragma once
#include <stdint.h>

namespace critical_record {

// The record as the handler left it (dos::take_critical_error), or dos::no_critical_error, and
// cleared. After a write-protected disk the disk buffers are reset first, so that the kernel keeps
// no write it could not make; a critical error met during that reset is dropped.
uint16_t take();

}  // namespace critical_record
