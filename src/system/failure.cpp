// The failure texts.
#include "system/failure.h"

namespace {

// Each ordinary text behind its number byte; a number byte of 0 ends the list.
constexpr char ordinary_texts[] =
    "\x05Illegal function call\0"
    "\x07Out of memory\0"
    "\x0EOut of string space\0"
    "\x19"
    "Device fault\0"
    "\x34"
    "Bad file name or number\0"
    "\x35"
    "File not found\0"
    "\x37"
    "File already open\0"
    "\x39"
    "Device I/O error\0"
    "\x3EInput past end of file\0"
    "\x40"
    "Bad file name\0"
    "\x43Too many files\0"
    "\x44"
    "Device unavailable\0"
    "\x46Permission denied\0"
    "\x47"
    "Disk not ready\0"
    "\x48"
    "Disk-media error\0"
    "\x4BPath/File access error\0"
    "\x4CPath not found\0";

// Found by the low bit of the failure's number.
constexpr const char* memory_chain_texts[] = {"DOS memory-arena error", "Far heap corrupt"};
static_assert((static_cast<uint16_t>(Failure::memory_arena_error) & 1) == 0 &&
                  (static_cast<uint16_t>(Failure::far_heap_corrupt) & 1) == 1,
              "the memory-chain texts are found by the low bit of the number");

}  // namespace

const char* failure_text(Failure f) {
    uint16_t number = static_cast<uint16_t>(f);
    if (is_memory_chain(f)) return memory_chain_texts[number & 1];
    for (const char* entry = ordinary_texts; *entry;) {
        if (static_cast<uint8_t>(*entry++) == number) return entry;
        while (*entry++) {
        }
    }
    return "Unprintable error";
}
