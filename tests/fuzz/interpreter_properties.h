// What the interpreter a command line starts, and the tail it hands it, must have, checked against
// the environment block and the command text: no second search to compare with.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// An environment block as the program finds it: none, or these bytes with zeros past them.
struct Environment {
    const std::vector<uint8_t>& bytes;
    bool present;
};

// What is wrong with path as the interpreter the environment names, or "": the path stands in an
// entry "COMSPEC=" path at an entry's start, and no entry before it begins with "COMSPEC="; or no
// entry does and the path is "\COMMAND.COM".
std::string path_fault(const Environment& environment, const std::string& path);

// True when the first entry that begins with "COMSPEC=" holds a value of more than 127 bytes.
bool names_too_long_a_path(const Environment& environment);

// What is wrong with tail as the interpreter's command tail for the command, or "": at most 128
// bytes, the count of what follows before its CR, "/C", a blank, the command and the CR.
std::string tail_fault(const std::vector<uint8_t>& tail, const std::string& command);

}  // namespace fuzz
