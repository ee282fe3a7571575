// A file name in the current directory of the current drive, made a full upper-case path.
#pragma once
#include <stdint.h>

// The path, in a buffer of its own that the next call reuses. Fails with "Device unavailable"
// when the current drive is invalid or its current directory cannot be read.
namespace full_path {

const char* of(const char* name);

}  // namespace full_path
