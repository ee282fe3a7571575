// The harness around program_start: resetting what a fresh load would, catching the end.
#include "sim/run.h"

#include <algorithm>

#include "picker/listing.h"
#include "picker/program.h"
#include "picker/random.h"
#include "sim/transient.h"
#include "system/console.h"
#include "system/memory.h"
#include "system/system_state.h"
#include "system/trap.h"

// The bounds the linker marks for the program's sections of data (src/system/sections.h).
extern "C" char __start_after_start[], __stop_after_start[], __start_after_start_exec[], __stop_after_start_exec[];

namespace sim {
namespace {

// What the DOS start-up does once the start-up code has run: the data first used after it lies
// over that code, and is cleared.
void clear_after_start_data() {
    std::fill(__start_after_start, __stop_after_start, '\0');
    std::fill(__start_after_start_exec, __stop_after_start_exec, '\0');
}

// What a fresh load of the program has: state left from an earlier run is dropped on a scratch
// machine, so the machine under test sees none of it.
void reset_program() {
    Machine scratch;
    Bind bound(scratch);
    listing::release_all();
    system_state::restore_vectors();
    trap::armed = false;
    trap::handler_running = false;
    random_generator::state = 0x050000;
    exit_status = 1;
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
    return r;
}

}  // namespace

RunResult run_program(Machine& m) {
    reset_program();
    m.faults.restart();
    return run(m, [] {
        program_start();
        clear_after_start_data();
        main_sequence();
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
        trap::handler_running = true;
        step();
    });
}

}  // namespace sim
