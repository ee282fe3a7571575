// The listing reader. One handle block is open at a time (the counting pass closes its handle
// before the picking pass opens its own), so one 512-byte buffer serves both.
#include "picker/listing.h"

#include "system/file_failure.h"
#include "system/full_path.h"
#include "system/services.h"
#include "system/trap.h"

namespace listing {
namespace {

constexpr uint8_t cr = 0x0D, lf = 0x0A, ctrl_z = 0x1A;
constexpr int ended = -1;
constexpr uint16_t longest_line = 32767;

struct Block {
    uint16_t number;  // 0: free
    uint16_t handle;
    bool more_data;
    uint16_t valid, position;
};

Block block;
[[gnu::section(".transient")]] uint8_t buffer[512];  // holds nothing while a command line runs

Block& block_of(uint16_t number) {
    if (block.number != number || number == 0) trap::fail_step(Failure::bad_file_name_or_number);
    return block;
}

__attribute__((noinline)) void refill(Block& b) {
    dos::Result r = dos::read(b.handle, buffer, sizeof buffer);
    if (r.failed) trap::fail_step(read_failure());
    b.valid = r.value;
    b.position = 0;
    if (r.value == 0) b.more_data = false;
}

inline int fetch(Block& b) {
    if (!b.more_data) return ended;
    if (b.position >= b.valid) {
        refill(b);
        if (!b.more_data) return ended;
    }
    uint8_t c = buffer[b.position++];
    if (c == ctrl_z) {
        --b.position;
        b.more_data = false;
        return ended;
    }
    return c;
}

Failure open_failure(uint16_t error) {
    Failure failure;
    if (critical_failure(failure)) return failure;
    switch (error) {
    case 3: return Failure::path_not_found;
    case 4: return Failure::too_many_files;
    case 5: return sharing_conflict() ? Failure::permission_denied : Failure::path_file_access_error;
    default: return Failure::file_not_found;
    }
}

}  // namespace

__attribute__((noinline)) void open(uint16_t number, const char* name) {
    if (number == 0 || number > 255) trap::fail_step(Failure::bad_file_name_or_number);
    if (block.number == number) trap::fail_step(Failure::file_already_open);
    const char* path = full_path(name);
    for (const char* p = path; *p; ++p)
        if (*p == '*' || *p == '?') trap::fail_step(Failure::bad_file_name);
    if (block.number != 0) trap::fail_step(Failure::out_of_memory);  // no second block
    dos::Result r = dos::open_read(path);
    if (r.failed) trap::fail_step(open_failure(r.value));
    block.number = number;
    block.handle = r.value;
    block.more_data = true;
    block.valid = block.position = 0;
}

__attribute__((noinline)) bool at_end(uint16_t number) {
    Block& b = block_of(number);
    if (fetch(b) == ended) return true;
    --b.position;
    return false;
}

__attribute__((noinline)) void read_line(uint16_t number, Line& line) {
    Block& b = block_of(number);
    int c = fetch(b);
    if (c == ended) trap::fail_step(Failure::input_past_end_of_file);
    uint16_t length = 0;
    bool after_lf = false;  // a CR straight after LFs stays in the line
    for (; c != ended; c = fetch(b)) {
        if (c == cr && !after_lf) {
            c = fetch(b);
            if (c != ended && c != lf) --b.position;  // begins the next line
            break;
        }
        after_lf = c == lf;
        if (c == 0) continue;  // dropped, though it parts an LF from a CR
        if (length == longest_line) trap::fail_step(Failure::illegal_function_call);
        if (length < sizeof line.bytes) line.bytes[length] = static_cast<char>(c);
        ++length;
    }
    line.length = length;
}

__attribute__((noinline)) void close(uint16_t number) {
    if (block.number != number || number == 0) return;
    block.number = 0;  // released even when DOS refuses
    if (dos::close(block.handle).failed) trap::fail_step(read_failure());
}

void release_all() {
    if (block.number == 0) return;
    block.number = 0;
    dos::close(block.handle);
}

bool any_open() { return block.number != 0; }

}  // namespace listing
