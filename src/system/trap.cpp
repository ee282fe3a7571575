// The failure trap and the failure reports.
#include "system/trap.h"

#include "system/console.h"
#include "system/services.h"
#include "system/system_state.h"

namespace trap {

void* target[5];
bool armed;
bool handler_running;

namespace {
void (*release_files)();
}

void arm(void (*release)()) {
    release_files = release;
    armed = true;
}

namespace {

void put_text(const char* text) {
    while (*text) dos::direct_console_out(static_cast<uint8_t>(*text++));
}

void put_line_end() {
    put_text("\r\n");
    console::report_line_end();
}

void put_hex4(uint16_t value) {
    for (int shift = 12; shift >= 0; shift -= 4) dos::direct_console_out("0123456789ABCDEF"[(value >> shift) & 15]);
}

void full_report(Failure f, const void* return_address) {
    put_line_end();
    put_text(failure_text(f));
    put_text(" in line No line number in module QUORBEL  at address ");
    put_hex4(dos::code_segment());
    dos::direct_console_out(':');
    put_hex4(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(return_address)));
    put_line_end();
}

void key_prompt() {
    put_line_end();
    put_text("Hit any key to return to system");
    for (volatile int pass = 200; pass > 0; --pass)
        for (volatile int count = 1000; count > 0; --count) {
        }
    dos::flush_and_read_key();  // type-ahead discarded first
    dos::flush_keys();          // the second code of a two-code key
    put_line_end();
}

}  // namespace

void fail(Failure f, const void* return_address) {
    if (!armed) {  // still setting up: the bare text
        put_text(failure_text(f));
        system_state::restore_vectors();
        dos::end_program(255);
    }
    if (is_memory_chain(f)) {
        put_line_end();
        put_text(failure_text(f));
        put_line_end();
        release_files();
        system_state::restore_vectors();
        dos::end_program(255);
    }
    if (!handler_running) {
        handler_running = true;
        __builtin_longjmp(target, 1);
    }
    full_report(f, return_address);
    release_files();
    if (console::stdin_is_console && console::stdout_is_console) key_prompt();
    system_state::restore_cursor_break_and_vectors();
    dos::end_program(255);
}

}  // namespace trap

// A divide error or overflow in the program's own code is a fault of the step that ran: the
// handlers hand over where it met the program.
extern "C" void cpu_fault(uint16_t offset) {
    trap::fail(Failure::illegal_function_call, reinterpret_cast<const void*>(uintptr_t{offset}));
}
