// The program's main sequence and its clean-up.
#pragma once

// Start-up after the version and CPU tests: memory, console kinds, break and handlers, then the
// main sequence. Never returns.
extern "C" [[noreturn]] void program_start();

[[noreturn]] void main_sequence();
