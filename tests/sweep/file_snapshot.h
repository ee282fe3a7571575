// Every entry on the simulated disks with its attribute and bytes, to tell what a run changed.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/file_system.h"

namespace sweep {

struct EntryState {
    uint8_t attribute;
    std::optional<std::string> bytes;  // none for a directory
    bool operator==(const EntryState& o) const { return attribute == o.attribute && bytes == o.bytes; }
};

using Snapshot = std::map<std::string, EntryState>;

Snapshot snapshot(const sim::FileSystem& files);

// One line for each path whose entry differs: made, changed or gone.
std::vector<std::string> differences(const Snapshot& expected, const Snapshot& actual);

}  // namespace sweep
