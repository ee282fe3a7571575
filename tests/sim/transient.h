// The program's transient buffers lie beyond the part of its block that it keeps while a command
// line runs. The simulated machine makes their pages unreachable for as long as its block does not
// hold them, so that a use of them then fails at once; and the same for the code used only before
// the first command, from then on.
#pragma once

namespace sim {

// Reachable when the program's block holds its whole image.
void set_transient_reachable(bool reachable);

// The code and texts used only before the first command line (src/system/sections.h): on DOS they
// lie under the transient buffers, where the command and then the listing's bytes overwrite them.
// Unreachable from the first time the block gives the transient part back until a fresh load.
void set_before_first_command_reachable(bool reachable);

// What a command run meanwhile may have left there: bytes that read as small lengths (3 in every
// aligned word), so that a length left unset shows.
void spoil_transient();

}  // namespace sim
