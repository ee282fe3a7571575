// The simulated int 21h 29h: a plain file name parsed into the drive, name and extension of an FCB.
#pragma once
#include <cstdint>

namespace sim {

// Option bit 0 skips leading separators; bits 1 to 3 keep the drive, name or extension when the
// text gives none. Writes bytes 0 to 15 of fcb (12 to 15 zeroed) and returns where the parse stopped.
const char* parse_file_name(const char* text, uint8_t option, uint8_t* fcb);

}  // namespace sim
