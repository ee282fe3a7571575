// The failure texts.
#include "system/failure.h"

// One after another, in the order of the failures, each ended by a zero. The start-up code
// prints "Out of memory" from here too (start.S), early in the file, where no stack that a
// kernel sets at the top of a block that only just holds the file can reach it.
extern "C" [[gnu::used]] constexpr char failure_texts[] =
    "Illegal function call\0"
    "Out of memory\0"
    "Out of string space\0"
    "Device fault\0"
    "Bad file name or number\0"
    "File not found\0"
    "File already open\0"
    "Device I/O error\0"
    "Input past end of file\0"
    "Bad file name\0"
    "Too many files\0"
    "Device unavailable\0"
    "Permission denied\0"
    "Disk not ready\0"
    "Disk-media error\0"
    "Path/File access error\0"
    "Path not found\0"
    "DOS memory-arena error\0"
    "Far heap corrupt";

namespace {

constexpr int text_count() {
    int zeros = 0;
    for (char c : failure_texts) zeros += c == 0;
    return zeros;  // the last text's zero is the array's own
}
static_assert(text_count() == static_cast<int>(Failure::far_heap_corrupt) + 1, "a text for every failure");

constexpr int offset_of(Failure f) {
    int at = 0;
    for (int n = static_cast<int>(f); n > 0; --n)
        while (failure_texts[at++]) {
        }
    return at;
}
static_assert(offset_of(Failure::out_of_memory) == 22, "start.S prints the text at failure_texts + 22");

}  // namespace

const char* failure_text(Failure f) {
    const char* text = failure_texts;
    for (uint8_t n = static_cast<uint8_t>(f); n > 0; --n)
        while (*text++) {
        }
    return text;
}
