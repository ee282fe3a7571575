// The main sequence: trap, banner, seed, the four roads and the clean-up.
#include "picker/program.h"

#include "picker/command_tail.h"
#include "picker/job.h"
#include "picker/listing.h"
#include "picker/random.h"
#include "system/console.h"
#include "system/memory.h"
#include "system/services.h"
#include "system/system_state.h"
#include "system/trap.h"
#include "system/sections.h"

namespace program {
namespace {

BEFORE_FIRST_COMMAND_TEXT constexpr char banner[] = "Quorbel v3.03    by QXV";
BEFORE_FIRST_COMMAND_TEXT constexpr char usage[] = "Quorbel \\path\\to\\dir\\holding\\ansis picked-filename";
BEFORE_FIRST_COMMAND_TEXT constexpr char no_output[] = "No Output filename";

template <uint16_t N>
void print(const char (&text)[N]) {
    console::print_line(text, N - 1);
}

BEFORE_FIRST_COMMAND void print_empty() { console::print_line("", 0); }

// 0 once the run has done what it was asked: the copy command ran, or the no-arguments or usage
// road ended; 1 for "No Output filename", nothing to copy, or a failure the trap caught.
uint8_t exit_status = 1;

[[noreturn]] void end_ordinary() {
    listing::release_all();
    system_state::restore_cursor_break_and_vectors();
    dos::end_program(exit_status);
}

[[noreturn]] void clean_up() {
    listing::close(listing::Handle::picking);
    listing::close(listing::Handle::counting);
    listing::remove();
    end_ordinary();
}

// The command tail, and the source directory and output name split from it.
AFTER_START TailText tail;
AFTER_START Span source, output;

// Banner, seed, command tail and the roads that run no command, up to the listing command's text:
// true with that text built and the tail split, false when no command is to run. It lies where
// the first command may overwrite it (sections.h), so it returns before that command runs.
[[gnu::noinline]] BEFORE_FIRST_COMMAND bool before_first_command() {
    console::set_colour(console::light_magenta);
    print_empty();
    print(banner);
    print_empty();
    random_generator::seed(dos::time_of_day());

    command_tail::read(tail);
    if (tail.empty()) {
        exit_status = 0;
        return false;
    }
    if (command_tail::is_usage_request(tail)) {
        print_empty();
        console::set_colour(console::cyan);
        print(usage);
        print_empty();
        exit_status = 0;
        end_ordinary();
    }
    if (!command_tail::split(tail, source, output)) {
        print(no_output);
        return false;
    }
    if (listing::stands_in_the_way()) end_ordinary();
    job::prepare(source);
    return true;
}

}  // namespace

void main_sequence() {
    trap::arm(listing::release_all);
    if (__builtin_setjmp(trap::target) == 0) {
        if (before_first_command() && job::run(source, output)) exit_status = 0;
    } else {
        exit_status = 1;  // the trap caught a failure, perhaps after the copy ran
    }
    clean_up();
}

START_UP void start() {
    memory::shrink_at_start();
    console::start();
    system_state::install_handlers_break_off();
}

}  // namespace program
