// The command tail read straight from its rules: the road it asks for and its two parts.
#pragma once
#include <cstdint>
#include <string>

namespace fuzz {

enum class Road { no_arguments, usage, missing_output_name, job };

struct TailReading {
    std::string tail;  // normalised
    Road road;
    std::string source, output;  // for the job
};

// psp: the 127 bytes at PSP:81h. Leading blanks skipped; the bytes up to the first CR or NUL (at
// most 126); a to z upper-cased; exactly "?" or "/?" asks for the usage; the first blank splits.
TailReading read_tail(const uint8_t (&psp)[127]);

}  // namespace fuzz
