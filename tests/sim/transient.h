// The program's transient buffers lie beyond the part of its block that it keeps while a command
// line runs. The simulated machine makes their pages unreachable for as long as its block does not
// hold them, so that a use of them then fails at once.
#pragma once

namespace sim {

// Reachable when the program's block holds its whole image.
void set_transient_reachable(bool reachable);

// What a command run meanwhile may have left there: bytes that read as small lengths (3 in every
// aligned word), so that a length left unset shows.
void spoil_transient();

}  // namespace sim
