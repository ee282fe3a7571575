// The program's main sequence and its clean-up.
#pragma once
#include <stdint.h>

namespace program {

// Start-up after the version and CPU tests: memory, console kinds, break and handlers. The main
// sequence follows, once the after-start data that lies over this code is cleared. The start-up
// code calls both by these names.
void start() asm("program_start");
[[noreturn]] void main_sequence() asm("main_sequence");

// 0 once the run has done what it was asked: the copy command ran, or the no-arguments or usage
// road ended; 1 for "No Output filename", nothing to copy, or a failure the trap caught.
extern uint8_t exit_status;

}  // namespace program
