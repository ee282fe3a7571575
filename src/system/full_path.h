// A file name in the current directory of the current drive, made a full upper-case path.
#pragma once
#include <stdint.h>

// Fails with "Device unavailable" when the current drive is invalid or its directory unreadable.
// path must hold 3 + 64 + 1 + the name's length + 1 bytes.
void full_path(const char* name, char* path);

inline constexpr uint16_t full_path_size = 80;
