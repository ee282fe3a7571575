// A road run once with no fault: the calls that can fail, in order, and the facts of the machine
// and of the program's own choices that the expected ends of the faulted runs build on.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sweep/file_snapshot.h"
#include "sweep/roads.h"

namespace sweep {

struct FailableCall {
    uint32_t number;  // in the whole run, from 1
    std::string service;
    std::string arguments;
};

struct CleanRun {
    const Road* road;
    std::vector<FailableCall> calls;

    // Failable calls before the first step: the start-up resize and the console kinds.
    std::vector<FailableCall> start_up;
    // The failable services that complete a name to a full path, in the order they are called.
    std::vector<std::string> path_services;
    // Reads of the listing by the counting pass and by the picking pass.
    unsigned counting_reads = 0, picking_reads = 0;
    bool picks_a_name = false;  // the job goes on to the copy

    Snapshot before;                       // the disks at the start
    std::optional<EntryState> listing;     // "random" as the listing command left it
    std::optional<EntryState> copied;      // the output file as the copy command left it
    std::vector<std::string> copy_output;  // rows the copy command showed
    std::string confirmation;              // "Copy " and the rest of the copy command

    std::vector<std::string> problems;  // what in the clean run itself goes against the rules
};

CleanRun clean_run(const Road& road);

}  // namespace sweep
