// The main sequence: trap, banner, seed, the four roads and the clean-up.
#include "picker/program.h"

#include "picker/command_tail.h"
#include "picker/job.h"
#include "picker/listing.h"
#include "picker/random.h"
#include "system/console.h"
#include "system/file_failure.h"
#include "system/full_path.h"
#include "system/memory.h"
#include "system/services.h"
#include "system/system_state.h"
#include "system/trap.h"
#include "system/sections.h"

namespace {

constexpr char banner[] = "Quorbel v3.03    by QXV";
constexpr char usage[] = "Quorbel \\path\\to\\dir\\holding\\ansis picked-filename";
constexpr char no_output[] = "No Output filename";

template <uint16_t N>
void print(const char (&text)[N]) {
    console::print_line(text, N - 1);
}

void print_empty() { console::print_line("", 0); }

[[noreturn]] void end_ordinary() {
    listing::release_all();
    system_state::restore_cursor_break_and_vectors();
    dos::end_program(exit_status);
}

// Hidden, system, volume label, directory: a "random" with any of these is left alone. Read-only
// is ordinary to the clean-up, which tries to delete it.
constexpr uint16_t read_only = 0x01, not_ordinary = 0x02 | 0x04 | 0x08 | 0x10;
constexpr uint16_t nothing_found = 0x100;  // in no attribute byte

// The attribute byte of the entry "random" in the current directory that a search with these
// attributes finds, or nothing_found; finding none is no failure. The find data is on the stack:
// the clean-up may run after a refused take-back, with the transient buffers beyond the block.
__attribute__((noinline)) uint16_t random_entry(const char* path, uint16_t search) {
    dos::FindData found;
    dos::Result r = dos::find_first(path, search, &found);
    fail_on_critical_error();
    return r.failed ? nothing_found : found.attribute;
}

// The listing file deleted; it may not be open in the program.
__attribute__((noinline)) void delete_random(const char* path) {
    if (listing::any_open()) trap::fail_step(Failure::file_already_open);
    dos::Result r = dos::remove(path);
    fail_on_critical_error();
    if (r.failed) trap::fail_step(r.value == 5 ? Failure::path_file_access_error : Failure::file_not_found);
}

[[noreturn]] void clean_up() {
    listing::close(2);
    listing::close(1);
    const char* path = full_path("random");
    if (!(random_entry(path, 0) & (not_ordinary | nothing_found))) delete_random(path);
    end_ordinary();
}

}  // namespace

uint8_t exit_status = 1;

void main_sequence() {
    trap::arm(listing::release_all);
    if (__builtin_setjmp(trap::target) == 0) {
        console::set_colour(13);
        print_empty();
        print(banner);
        print_empty();
        random_generator::seed(dos::time_of_day());

        AFTER_START static TailText tail;
        Span source, output;
        read_command_tail(tail);
        if (tail.empty()) {
            exit_status = 0;
        } else if (is_usage_request(tail)) {
            print_empty();
            console::set_colour(3);
            print(usage);
            print_empty();
            exit_status = 0;
            end_ordinary();
        } else if (split_command_tail(tail, source, output)) {
            // A "random" that is no ordinary file cannot be replaced by the listing command, and
            // would be read as the listing on every run: the job does not start, and it stays.
            if (random_entry(full_path("random"), not_ordinary) & (read_only | not_ordinary)) end_ordinary();
            if (run_job(source, output)) exit_status = 0;
        } else {
            print(no_output);
        }
    } else {
        exit_status = 1;  // the trap caught a failure, perhaps after the copy ran
    }
    clean_up();
}

START_UP void program_start() {
    memory::shrink_at_start();
    console::start();
    system_state::install_handlers_break_off();
}
