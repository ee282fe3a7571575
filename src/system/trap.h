// The failure trap: the first ordinary failure goes silently to the clean-up, a later one and every
// memory-chain failure end in a report with exit status 255.
#pragma once
#include "system/failure.h"

namespace trap {

// The clean-up's place, for __builtin_setjmp; armed once the program's first step has run.
extern void* target[5];
// Set when the trap catches a failure and sends control to the clean-up, and never cleared: every
// later failure is reported.
extern bool failure_caught;

// The program's first step: from here on a failure goes to the clean-up, and before any report
// release closes what the program has open.
void arm(void (*release)());

// Hands a failure to the trap. return_address names the call of the failing step.
[[noreturn]] void fail(Failure f, const void* return_address);

// For use inside a failing step (a STEP, never inlined): the call of that step.
[[gnu::always_inline]] inline const void* step_call() { return __builtin_return_address(0); }

// Fails the step it is used in.
[[gnu::always_inline]] inline void fail_step(Failure f) { fail(f, step_call()); }

// Called by the divide-error and overflow handlers with the offset where the fault met the
// program, by this name.
[[noreturn]] void cpu_fault(uint16_t offset) asm("cpu_fault");

}  // namespace trap
