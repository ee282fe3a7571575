// Where code and data lie in the program's memory block, so that as little of it as can be stays
// held while a command line runs. The section names are C identifiers, so that the host build's
// linker marks their bounds (__start_NAME, __stop_NAME) for the simulated machine.
#pragma once

// Code run once, at start-up. Its bytes lie under the after-start data, which is cleared once the
// start-up has run.
#define START_UP [[gnu::section("start_up")]]

// Data first used after start-up: it lies over the start-up code.
#define AFTER_START [[gnu::section("after_start")]]
// The same for what the load-and-execute call is handed: the command tail, the FCBs and the
// parameter block (named apart so that the benchmark can tell them).
#define EXEC_PARAMETERS [[gnu::section("after_start_exec")]]

// Buffers that hold nothing while a command line runs: behind the stack, given back to DOS for
// that time. DOS may refuse them back afterwards (a resident program above the block); the clean-up
// then runs without them, so nothing it uses lies here.
#define TRANSIENT [[gnu::section("transient")]]
