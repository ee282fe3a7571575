// One case of the sweep: a road run with one call failing, and its end compared with the rules.
#pragma once
#include <string>
#include <vector>

#include "sweep/expected_end.h"

namespace sweep {

struct Case {
    uint32_t target = 0;  // the failing call; 0 for the clean run
    const FaultKind* kind = nullptr;
    Mode mode = Mode::once;
};

// What in the run's end goes against the rules, one line each; empty when the end is right.
std::vector<std::string> check_case(const CleanRun& run, const Case& c);

}  // namespace sweep
