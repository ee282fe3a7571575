// The harness around program::start: resetting what a fresh load would, catching the end.
#include "sim/run.h"

#include <algorithm>
#include <vector>

#include "picker/listing.h"
#include "picker/program.h"
#include "sim/transient.h"
#include "system/console.h"
#include "system/memory.h"
#include "system/system_state.h"
#include "system/trap.h"

// The bounds the linker marks for the program's sections of data (src/system/sections.h), and
// those of its initialised and zeroed data (tests/sim/sections.ld).
extern "C" char __start_after_start[], __stop_after_start[];
extern "C" char sim_program_data_begin[], sim_program_data_end[], sim_program_bss_begin[], sim_program_bss_end[];

namespace sim {
namespace {

// What the DOS start-up does once the start-up code has run: the data first used after it lies
// over that code, and is cleared.
void clear_after_start_data() {
    std::fill(__start_after_start, __stop_after_start, '\0');
}

// Copies between the program's data and the harness's, byte by byte: the sections hold the
// sanitizer's guard zones between the program's variables, which a checked copy may not touch.
__attribute__((no_sanitize_address)) void copy_bytes(const char* from, const char* end, char* to) {
    for (; from != end; ++from, ++to) *const_cast<volatile char*>(to) = *from;
}

__attribute__((no_sanitize_address)) void zero_bytes(char* from, const char* end) {
    for (; from != end; ++from) *const_cast<volatile char*>(from) = '\0';
}

// The initialised data as the program's image holds it, taken before any run.
const std::vector<char>& initial_data() {
    static const std::vector<char> bytes = [] {
        std::vector<char> image(static_cast<size_t>(sim_program_data_end - sim_program_data_begin));
        copy_bytes(sim_program_data_begin, sim_program_data_end, image.data());
        return image;
    }();
    return bytes;
}
[[maybe_unused]] const bool initial_data_taken = !initial_data().empty();

// What a fresh load of the program has, as DOS makes it: the initialised data from the image, the
// rest zeroed. Nothing of an earlier run is left in the program.
void reset_program() {
    const std::vector<char>& image = initial_data();
    copy_bytes(image.data(), image.data() + image.size(), sim_program_data_begin);
    zero_bytes(sim_program_bss_begin, sim_program_bss_end);
}

// The trap's longjmp back into main_sequence leaves in the call-saved registers whatever the
// failing step had there, and the program's [[noreturn]] functions do not save them; this frame
// keeps the harness's own on the stack, where the unwinder takes them from when end_program throws.
__attribute__((noinline)) void call_keeping_registers(const std::function<void()>& body) {
    __builtin_unwind_init();
    body();
    asm volatile("");  // no tail call: this frame must stay below the program's
}

RunResult run(Machine& m, const std::function<void()>& body) {
    RunResult r;
    Bind bound(m);
    try {
        call_keeping_registers(body);
    } catch (const ProgramEnded& end) {
        r.status = end.status;
    } catch (const Stopped& s) {
        r.stopped = true;
        r.why_stopped = s.what();
    }
    set_transient_reachable(true);  // the program has ended: its buffers are the test's to read
    set_before_first_command_reachable(true);  // the next load brings that code afresh
    return r;
}

}  // namespace

RunResult run_program(Machine& m) {
    reset_program();
    m.faults.restart();
    return run(m, [] {
        program::start();
        clear_after_start_data();
        program::main_sequence();
    });
}

RunResult run_step_reporting_failure(Machine& m, const std::function<void()>& step) {
    reset_program();
    return run(m, [&m, &step] {
        memory::shrink_at_start();
        console::start();
        system_state::install_handlers_break_off();
        clear_after_start_data();
        m.faults.restart();
        trap::arm(listing::release_all);
        trap::failure_caught = true;
        step();
    });
}

}  // namespace sim
