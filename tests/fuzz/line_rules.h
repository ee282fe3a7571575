// The lines of a listing file read straight from the line rules, independent of the program's reader.
#pragma once
#include <string>
#include <vector>

namespace fuzz {

// The content ends at the first 1Ah or the physical end. CR ends a line and takes one LF after it
// along; an LF stays in the line, and so does a CR right after it; NUL is dropped; a last line
// without CR is a line.
std::vector<std::string> lines_by_rules(const std::string& file);

}  // namespace fuzz
