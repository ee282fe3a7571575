// The failure trap and the failure reports.
#include "system/trap.h"

#include "system/console.h"
#include "system/services.h"
#include "system/system_state.h"
#include "system/sections.h"

namespace trap {

AFTER_START void* target[5];
AFTER_START bool failure_caught;

namespace {
bool armed;  // asked while the program is set up; the rest is first used after start-up
AFTER_START void (*release_files)();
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

// SSSS:OOOO, in upper-case hexadecimal with leading zeros.
void put_address(uint32_t address) {
    for (int8_t shift = 28; shift >= 0; shift = static_cast<int8_t>(shift - 4)) {
        uint8_t digit = static_cast<uint8_t>(address >> shift & 15);
        dos::direct_console_out(static_cast<uint8_t>(digit < 10 ? '0' + digit : 'A' - 10 + digit));
        if (shift == 16) dos::direct_console_out(':');
    }
}

AFTER_START volatile uint16_t countdown;  // volatile: the pause must not be optimised away

void key_prompt() {
    put_line_end();
    put_text("Hit any key to return to system");
    for (uint8_t pass = 200; pass > 0; --pass)
        for (countdown = 1000; countdown > 0; countdown = static_cast<uint16_t>(countdown - 1)) {
        }
    dos::flush_and_read_key();  // type-ahead discarded first
    dos::flush_keys();          // the second code of a two-code key
    put_line_end();
}

}  // namespace

// Caught: the clean-up. Reported: the bare text while the program is set up, the short report for
// a memory-chain failure, the full report with its place for any other.
void fail(Failure f, const void* return_address) {
    bool full = armed && !failure::is_memory_chain(f);
    if (full && !failure_caught) {
        failure_caught = true;
        __builtin_longjmp(target, 1);
    }
    if (armed) put_line_end();
    put_text(failure::text(f));
    if (full) {
        put_text(" in line No line number in module QUORBEL  at address ");
        put_address(uint32_t{dos::code_segment()} << 16 | static_cast<uint16_t>(reinterpret_cast<uintptr_t>(return_address)));
    }
    if (armed) {
        put_line_end();
        release_files();
    }
    if (full) {
        if (console::stdin_is_console && console::stdout_is_console) key_prompt();
        system_state::restore_cursor_break_and_vectors();
    } else {
        system_state::restore_vectors();
    }
    dos::end_program(255);
}

// A divide error or overflow in the program's own code is a fault of the step that ran.
void cpu_fault(uint16_t offset) { fail(Failure::illegal_function_call, reinterpret_cast<const void*>(uintptr_t{offset})); }

}  // namespace trap
