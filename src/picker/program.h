// The program's main sequence and its clean-up.
#pragma once
#include <stdint.h>

namespace program {

// Start-up after the version and CPU tests: memory, console kinds, break and handlers. The main
// sequence follows, once the after-start data that lies over this code is cleared. The start-up
// code calls both by these names.
void start() asm("program_start");
[[noreturn]] void main_sequence() asm("main_sequence");

}  // namespace program
