// The step convention, and where code and data lie in the program's memory block, so that as
// little of it as can be stays held while a command line runs. The section names are C
// identifiers, so that the host build's linker marks their bounds (__start_NAME, __stop_NAME) for
// the simulated machine.
#pragma once

// A step that can fail: never inlined, so that its return point is its own call, which is the
// place a failure report names (trap::step_call).
#define STEP [[gnu::noinline]]

// Code run once, at start-up. Its bytes lie under the after-start data, which is cleared once the
// start-up has run; so only as much of it as that data covers costs nothing kept, and start-up code
// beyond that is code used before the first command (below), not inlined into this.
#define START_UP [[gnu::section("start_up")]]

// Data first used after start-up: it lies over the start-up code.
#define AFTER_START [[gnu::section("after_start")]]

// Buffers that hold nothing while a command line runs: behind the stack, given back to DOS for
// that time. DOS may refuse them back afterwards (a resident program above the block); the clean-up
// then runs without them, so nothing it uses lies here.
#define TRANSIENT [[gnu::section("transient")]]

// Code, and apart from it its texts (GCC keeps code and data in sections of their own), used only
// before the first command line runs: the banner, the seed, the command tail and the roads that
// run no command. The file holds it behind the start-up code, which copies it under the transient
// buffers; those overwrite it once the listing is read, and the command may have used it before.
// The part run before the first command is a function of its own, never inlined into the rest.
#define BEFORE_FIRST_COMMAND [[gnu::section("before_first_command")]]
#define BEFORE_FIRST_COMMAND_TEXT [[gnu::section("before_first_command_texts")]]
