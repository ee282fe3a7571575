// The listing reader's rule of one DOS read per 512 bytes, as counts of the reads a pass makes.
#pragma once
#include <string>

namespace listing_reads {

// Reads that bring in the first n bytes of a file.
inline size_t of_first_bytes(size_t n) { return (n + 511) / 512; }

// Reads of a pass to the end of the content: those that bring in the first 1Ah, or, without one,
// the whole file and one more that finds nothing.
inline size_t to_the_end(const std::string& file) {
    size_t ctrl_z = file.find('\x1A');
    if (ctrl_z != std::string::npos) return of_first_bytes(ctrl_z + 1);
    return of_first_bytes(file.size()) + 1;
}

}  // namespace listing_reads
