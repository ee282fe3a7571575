// What any reading of a command tail must have, checked against the bytes it was read from: no
// second reader to compare with.
#pragma once
#include <cstdint>
#include <string>

namespace fuzz {

enum class Road { no_arguments, usage, missing_output_name, job };

// The road a tail as read asks for: none, "?" or "/?", one without a blank, or a job.
Road road_of(const std::string& tail);

// What is wrong with tail as a reading of the 127 bytes at PSP:81h, or "" when nothing is. At most
// 126 bytes; no lower case, CR or NUL; the bytes after the leading blanks, a to z in upper case;
// ended by the 126th byte, the 127 given, a CR or a NUL.
std::string tail_fault(const uint8_t (&psp)[127], const std::string& tail);

// What is wrong with source and output as the split of tail, or "": no blank in the source, and
// source, one blank and output make the tail.
std::string split_fault(const std::string& tail, const std::string& source, const std::string& output);

}  // namespace fuzz
