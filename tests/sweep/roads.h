// The roads the sweep runs, each on a machine of its own: the tail, the directories and what stands
// in the current directory at the start.
#pragma once
#include <string>
#include <vector>

#include "sim/machine.h"

namespace sweep {

enum class RoadKind { no_arguments, usage, missing_output_name, job };

// A "random" from an earlier run in the current directory: none, an ordinary file, or a read-only
// one that the clean-up cannot delete.
enum class StaleListing { none, ordinary, read_only };

struct Road {
    std::string name;
    RoadKind kind;
    std::string tail;
    StaleListing stale_listing;
    uint16_t dos_version;
    bool redirected = false;  // standard output to a file
};

const std::vector<Road>& roads();
const Road* find_road(const std::string& name);

// What the kernel of every road's machine does when a handler other than the program's answers a
// critical error with Fail (main's --retrying-kernel).
extern sim::Kernel kernel;

// Where things stand on every road's machine.
inline const std::string listing_path = "C:\\WORK\\RANDOM";
inline const std::string output_path = "C:\\OUT.ANS";
inline const std::string prompt_line = "C:\\WORK>QUORBEL";
inline constexpr uint8_t first_row = 1;           // the row the cursor stands on at the start
inline constexpr uint16_t start_shape = 0x0607;   // the cursor shape at the start
inline constexpr bool user_break_checking = true;

// A fresh machine for the road: C:\ANSI with four screens, C:\EMPTY, the current directory C:\WORK,
// Ctrl-Break checking on, one key waiting to be pressed.
void set_up(sim::Machine& m, const Road& road);

}  // namespace sweep
