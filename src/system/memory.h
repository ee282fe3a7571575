// The program's memory block: image plus stack, shrunk at start-up and around each command line.
#pragma once
#include <stdint.h>

namespace memory {

// Start-up: the block shrinks to image plus stack.
void shrink_at_start();

// Before a command line: the block shrinks to the least that holds the program, without the
// transient buffers.
void give_back();

// After it: the block grows again by what it gave, to the whole image, or as far as DOS allows;
// "Out of memory" when that leaves out the transient buffers.
void take_back();

}  // namespace memory
