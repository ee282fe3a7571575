// The listing reader. One handle is open at a time (the counting pass closes its handle before the
// picking pass opens its own), so one 512-byte buffer serves both. Ordinary bytes are scanned in
// the buffer itself: a sentinel behind the valid bytes stops the scan, so the inner loop tests one
// thing per byte.
#include "picker/listing.h"

#include "system/file_failure.h"
#include "system/full_path.h"
#include "system/services.h"
#include "system/trap.h"
#include "system/sections.h"

namespace listing {
namespace {

constexpr uint8_t nul = 0x00, lf = 0x0A, cr = 0x0D, ctrl_z = 0x1A;
constexpr int ended = -1;
constexpr uint16_t longest_line = 32767;
constexpr uint16_t buffer_size = 512;

AFTER_START uint16_t open_number;  // 0: no handle open
AFTER_START uint16_t dos_handle;
AFTER_START bool more_data;
AFTER_START uint16_t valid, position;
// The bytes read, and a sentinel behind them; it holds nothing while a command line runs.
TRANSIENT uint8_t buffer[buffer_size + 1];

void check_open(uint16_t number) {
    if (open_number != number || number == 0) trap::fail_step(Failure::bad_file_name_or_number);
}

__attribute__((noinline)) void refill() {
    dos::Result r = dos::read(dos_handle, buffer, buffer_size);
    fail_on_critical_error();
    if (r.failed) trap::fail_step(read_failure());
    valid = r.value;
    position = 0;
    buffer[valid] = nul;  // any byte up to 1Ah ends a scan
    if (valid == 0) more_data = false;
}

// The next byte, or ended at the physical end of the file or at a 1Ah, which stays unread.
__attribute__((noinline)) int fetch() {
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
// the line; NUL is dropped; every other byte stays.
__attribute__((noinline)) bool next_line(Line* kept) {
    int c = fetch();
    if (c == ended) return false;
    uint16_t length = 0;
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
// 1Ah) and a CR LF, all inside the buffer: one scan takes such a line, the sentinel behind the
// valid bytes ending it in time. Any other line goes by the rules, byte by byte.
uint32_t pass_over(uint32_t limit) {
    uint32_t lines = 0;
    const uint8_t* at = buffer + position;  // the start of the next line
    for (; lines != limit; ++lines) {
        if (*at > ctrl_z) {
            const uint8_t* stop = at;
            for (;; stop += 4) {  // four bytes a turn
                if (stop[1] <= ctrl_z) {
                    stop += 1;
                    break;
                }
                if (stop[2] <= ctrl_z) {
                    stop += 2;
                    break;
                }
                if (stop[3] <= ctrl_z) {
                    stop += 3;
                    break;
                }
                if (stop[4] <= ctrl_z) {
                    stop += 4;
                    break;
                }
            }
            if (stop[0] == cr && stop[1] == lf) {  // the sentinel is no LF
                at = stop + 2;
                continue;
            }
        }
        position = static_cast<uint16_t>(at - buffer);
        if (!next_line(nullptr)) break;
        at = buffer + position;
    }
    position = static_cast<uint16_t>(at - buffer);
    return lines;
}

Failure open_failure(uint16_t error) {
    return error == 3   ? Failure::path_not_found
           : error == 4 ? Failure::too_many_files
           : error != 5 ? Failure::file_not_found
           : sharing_conflict() ? Failure::permission_denied
                                : Failure::path_file_access_error;
}

}  // namespace

__attribute__((noinline)) void open(uint16_t number, const char* name) {
    if (number == 0 || number > 255) trap::fail_step(Failure::bad_file_name_or_number);
    if (open_number == number) trap::fail_step(Failure::file_already_open);
    const char* path = full_path(name);
    for (const char* p = path; *p; ++p)
        if (*p == '*' || *p == '?') trap::fail_step(Failure::bad_file_name);
    if (open_number != 0) trap::fail_step(Failure::out_of_memory);  // no second buffer
    dos::Result r = dos::open_read(path);
    if (!r.failed) {
        open_number = number;
        dos_handle = r.value;
        more_data = true;
        valid = position = 0;
        buffer[0] = nul;  // the sentinel: nothing valid yet
    }
    fail_on_critical_error();  // a file opened all the same stays for the clean-up to close
    if (r.failed) trap::fail_step(open_failure(r.value));
}

__attribute__((noinline)) uint32_t count_lines(uint16_t number) {
    check_open(number);
    return pass_over(UINT32_MAX);
}

__attribute__((noinline)) void read_lines(uint16_t number, uint32_t count, Line& line) {
    check_open(number);
    if (count == 0) return;
    if (pass_over(count - 1) != count - 1 || !next_line(&line)) trap::fail_step(Failure::input_past_end_of_file);
}

__attribute__((noinline)) void close(uint16_t number) {
    if (open_number != number || number == 0) return;
    open_number = 0;  // released even when DOS refuses
    dos::Result r = dos::close(dos_handle);
    fail_on_critical_error();
    if (r.failed) trap::fail_step(read_failure());
}

void release_all() {
    if (open_number == 0) return;
    open_number = 0;
    dos::close(dos_handle);
}

bool any_open() { return open_number != 0; }

}  // namespace listing
