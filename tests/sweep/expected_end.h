// How a run must end when one call fails, worked out from the program's rules: which failure is
// caught, which is reported and how, what was printed and copied, and what becomes of "random".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sweep/clean_run.h"
#include "sweep/fault_kinds.h"

namespace sweep {

enum class Mode { once, onward };  // the call alone, or the call and every later one the kind reaches

enum class End { ordinary, full_report, short_report, bare_text };

enum class ListingFile { absent, as_before, listing };

struct Expected {
    End end = End::ordinary;
    int status = 255;                // the exit status
    std::vector<std::string> texts;  // the failure texts that may be shown
    bool stdin_console = true, stdout_console = true;
    bool listing_written = false;  // the listing command ran
    bool copied = false;           // the copy command ran
    bool confirmed = false;        // the confirmation line was printed
    unsigned hand_overs = 0;       // command lines the cursor was shown for
    ListingFile random = ListingFile::absent;
    std::string model_problem;  // the run's calls left the order the rules give
};

// target 0 is the clean run.
Expected expected_end(const CleanRun& run, uint32_t target, const FaultKind* kind, Mode mode);

std::string describe(End end);

}  // namespace sweep
