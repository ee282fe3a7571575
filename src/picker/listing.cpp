// The listing file: its reader, what may stand under its name, and its deletion. One handle is
// open at a time (the counting pass closes its handle before the picking pass opens its own), so
// one 512-byte buffer serves both. Ordinary bytes are scanned in the buffer itself: a sentinel
// behind the valid bytes stops the scan, so the inner loop tests one thing per byte.
#include "picker/listing.h"

#include "system/refusal.h"
#include "system/full_path.h"
#include "system/line_scan.h"
#include "system/services.h"
#include "system/sections.h"
#include "system/trap.h"

namespace listing {
namespace {

constexpr uint8_t nul = 0x00, lf = 0x0A, cr = 0x0D, ctrl_z = 0x1A;
constexpr int16_t ended = -1;
constexpr uint16_t longest_line = 32767;
constexpr uint16_t buffer_size = 512;

AFTER_START uint8_t open_number;  // the open handle's; 0: none
AFTER_START uint16_t dos_handle;
AFTER_START bool more_data;
AFTER_START uint16_t valid, position;
// The bytes read, a sentinel behind them and room for a look at four bytes from it; they hold
// nothing while a command line runs.
TRANSIENT uint8_t buffer[buffer_size + 4];

STEP void refill() {
    dos::Result r = dos::read(dos_handle, buffer, buffer_size);
    refusal::read(r, trap::step_call());
    valid = r.value;
    position = 0;
    buffer[valid] = nul;  // any byte up to 1Ah ends a scan
    if (valid == 0) more_data = false;
}

// The next byte, or ended at the physical end of the file or at a 1Ah, which stays unread.
STEP int16_t fetch() {
    if (!more_data) return ended;
    if (position == valid) {
        refill();
        if (!more_data) return ended;
    }
    uint8_t c = buffer[position];
    if (c == ctrl_z) {
        more_data = false;
        return ended;
    }
    ++position;
    return c;
}

// One line by the line rules, into kept when given; false when the content had ended before it.
// CR ends the line and an LF after it belongs to its end, but a CR straight after an LF stays in
// the line; NUL is dropped; every other byte stays. The line may have begun with taken bytes in
// the buffer before, none of them an LF or a NUL.
STEP bool next_line(Line* kept, uint16_t taken = 0) {
    int16_t c = fetch();
    if (c == ended) return taken != 0;
    uint16_t length = taken;
    bool after_lf = false;
    do {
        if (c == cr && !after_lf) {
            c = fetch();
            if (c != ended && c != lf) --position;  // begins the next line
            break;
        }
        after_lf = c == lf;
        if (c == nul) continue;
        if (length == longest_line) trap::fail_step(Failure::illegal_function_call);
        if (kept && length < sizeof kept->bytes) kept->bytes[length] = static_cast<char>(c);
        ++length;
    } while ((c = fetch()) != ended);
    if (kept) kept->length = length;
    return true;
}

// Passes over up to limit lines and gives how many. Most lines are a run of ordinary bytes (above
// 1Ah) and a CR LF: the fast path takes those, the sentinel behind the valid bytes ending it in
// time. A run that reaches the sentinel goes on in the next read, where one more scan may end it;
// no line of two reads comes near the longest. Any other line goes by the rules, byte by byte.
uint32_t pass_over(uint32_t limit) {
    uint32_t left = limit;
    const uint8_t* at = buffer + position;  // the start of the next line, or of its rest
    uint16_t taken = 0;  // the line's ordinary bytes in the read before, when at is the buffer's start
    while (left != 0) {
        const uint8_t* stop = at;
        line_scan::take_lines(stop, at, left);
        if (left == 0) break;
        if (at != buffer) taken = 0;  // a line ended since the last read
        if (stop == buffer + valid && taken == 0 && more_data) {  // a run up to the sentinel
            taken = static_cast<uint16_t>(stop - at);
            refill();
            at = buffer;
            continue;
        }
        position = static_cast<uint16_t>(at - buffer);
        if (!next_line(nullptr, taken)) break;
        taken = 0;
        --left;
        at = buffer + position;
    }
    position = static_cast<uint16_t>(at - buffer);
    return limit - left;
}

// Hidden, system, volume label, directory: a listing file with any of these is left alone.
// Read-only is ordinary to the clean-up, which tries to delete it.
constexpr uint16_t read_only = 0x01, not_ordinary = 0x02 | 0x04 | 0x08 | 0x10;
constexpr uint16_t nothing_found = 0x100;  // in no attribute byte

// The attribute byte of the listing file's entry that a search with these attributes finds, or
// nothing_found; finding none is no failure. The find data is on the stack: the clean-up may run
// after a refused take-back, with the transient buffers beyond the block.
STEP uint16_t found_attribute(const char* path, uint16_t search) {
    dos::FindData found;
    dos::Result r = dos::find_first(path, search, &found);
    return refusal::find(r, trap::step_call()) ? found.attribute : nothing_found;
}

// The listing file deleted. It is never open then: the clean-up closes both passes' handles first.
STEP void delete_file(const char* path) {
    refusal::remove(dos::remove(path), trap::step_call());
}

}  // namespace

// The path's directory is the disk's, as DOS reports it, not the program's: a wildcard there is
// refused, by the rule of the reader, rather than handed to DOS in a name to open.
STEP void open(Handle handle, const char* name) {
    const char* path = full_path::of(name);
    for (const char* p = path; *p; ++p)
        if (*p == '*' || *p == '?') trap::fail_step(Failure::bad_file_name);
    dos::Result r = dos::open_read(path);
    if (!r.failed) {
        open_number = static_cast<uint8_t>(handle);
        dos_handle = r.value;
        more_data = true;
        valid = position = 0;
        buffer[0] = nul;  // the sentinel: nothing valid yet
    }
    refusal::open(r, trap::step_call());  // a file opened all the same stays for the clean-up to close
}

uint32_t count_lines() { return pass_over(UINT32_MAX); }

STEP void read_lines(uint32_t count, Line& line) {
    if (count == 0) return;
    // The two passes read the same file with no command between them: only a file changed
    // meanwhile (by a resident program, or on a shared disk) ends before the line asked for.
    if (pass_over(count - 1) != count - 1 || !next_line(&line)) trap::fail_step(Failure::input_past_end_of_file);
}

STEP void close(Handle handle) {
    if (open_number != static_cast<uint8_t>(handle)) return;
    open_number = 0;  // released even when DOS refuses
    refusal::close(dos::close(dos_handle), trap::step_call());
}

void release_all() {
    if (open_number == 0) return;
    open_number = 0;
    dos::close(dos_handle);
}

BEFORE_FIRST_COMMAND bool stands_in_the_way() { return found_attribute(full_path::of(name), not_ordinary) & (read_only | not_ordinary); }

void remove() {
    const char* path = full_path::of(name);
    if (!(found_attribute(path, 0) & (not_ordinary | nothing_found))) delete_file(path);
}

}  // namespace listing
