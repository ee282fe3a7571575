// The command interpreter's path and command tail read straight from their rules.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// The value of the first entry that starts with "COMSPEC=", up to its zero; "\COMMAND.COM" when
// no entry does. Bytes past the block read as zero.
std::string interpreter_path(const std::vector<uint8_t>& environment, bool has_environment);

// The count 3 + n, "/C", a blank, the command text and a CR.
std::vector<uint8_t> interpreter_tail(const std::string& command);

}  // namespace fuzz
