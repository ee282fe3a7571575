// Running the program, or one of its steps, on a simulated machine.
#pragma once
#include <functional>
#include <string>

#include "sim/machine.h"

namespace sim {

// What end_program throws, for the harness to catch.
struct ProgramEnded {
    uint8_t status;
};

struct RunResult {
    int status = -1;        // the exit status; -1 when the program did not end
    bool stopped = false;   // the machine stopped it: too many service calls, or a wait without end
    std::string why_stopped;
};

// The program's state as a fresh load leaves it, then program::start() on the machine.
RunResult run_program(Machine& m);

// The program's start-up (memory, console, break and handlers), then one step of it with the trap
// fired once already, so that a failure of the step gives the full report and status 255. The call
// log and its count begin with the step. status -1: the step returned.
RunResult run_step_reporting_failure(Machine& m, const std::function<void()>& step);

}  // namespace sim
