// Running a command line: the interpreter's tail and file control blocks, the hand-over, the exec
// and the take-back.
#include "system/command_line.h"

#include "system/console.h"
#include "system/memory.h"
#include "system/refusal.h"
#include "system/services.h"
#include "system/system_state.h"
#include "system/trap.h"
#include "system/sections.h"

namespace command_line {
namespace {

// The command text is built where the load-and-execute call takes its command tail from, in the
// program segment prefix: after the count byte and "/C ", before the CR that ends it.
static_assert(sizeof dos::ExecParameters::tail == 1 + 3 + capacity + 1, "the tail holds the longest command");
AFTER_START uint16_t command_length;

char* command_bytes() { return reinterpret_cast<char*>(dos::exec_parameters().tail) + 4; }

constexpr char comspec[] = "COMSPEC=";
constexpr char default_interpreter[] = "\\COMMAND.COM";
constexpr uint16_t environment_limit = 0x8000;  // a block that never ends is not read past 32 KB
constexpr uint16_t path_capacity = 128;         // the longest path DOS takes, with its zero

bool entry_is_comspec(uint16_t at) {
    for (uint16_t i = 0; i < 8; ++i)
        if (dos::environment_byte(static_cast<uint16_t>(at + i)) != static_cast<uint8_t>(comspec[i])) return false;
    return true;
}

uint16_t next_entry(uint16_t at) {
    while (at < environment_limit && dos::environment_byte(at) != 0) ++at;
    return static_cast<uint16_t>(at + 1);
}

// The interpreter: the first environment entry COMSPEC, else "\COMMAND.COM"; DOS reads the path
// where it stands. A value longer than a DOS path can be fails with "Illegal function call".
STEP dos::FarPtr find_interpreter() {
    for (uint16_t at = 0; at < environment_limit && dos::environment_byte(at) != 0; at = next_entry(at)) {
        if (!entry_is_comspec(at)) continue;
        uint16_t value = static_cast<uint16_t>(at + 8);
        for (at = value; at < environment_limit; ++at) {
            if (at - value == path_capacity) trap::fail_step(Failure::illegal_function_call);
            if (dos::environment_byte(at) == 0) return dos::environment_pointer(value);
        }
        break;
    }
    return dos::program_pointer(default_interpreter);
}

}  // namespace

void begin() { command_length = 0; }

STEP void append(Span bytes) {
    if (bytes.length > capacity - command_length) trap::fail_step(Failure::illegal_function_call);
    char* end = command_bytes() + command_length;
    for (uint16_t i = 0; i < bytes.length; ++i) end[i] = bytes.bytes[i];
    command_length = static_cast<uint16_t>(command_length + bytes.length);
}

STEP void run() {
    dos::ExecParameters& parameters = dos::exec_parameters();
    uint8_t* tail = parameters.tail;
    tail[0] = static_cast<uint8_t>(3 + command_length);
    tail[1] = '/';
    tail[2] = 'C';
    tail[3] = ' ';
    tail[4 + command_length] = '\r';
    dos::FarPtr interpreter = find_interpreter();
    // Three parses, each going on where the last stopped: the first skips leading separators, the
    // first two fill the first block.
    const char* text = command_bytes();
    for (uint8_t parse = 0; parse < 3; ++parse) text = dos::parse_name(text, parse == 0, &parameters.fcbs[parse >> 1]);

    memory::give_back();
    system_state::restore_break_and_vectors();
    console::show_cursor_for_command();
    dos::Result started = dos::exec(interpreter, parameters);
    console::check_display();
    system_state::reinstall_handlers_break_off();
    memory::take_back();

    refusal::exec(started, trap::step_call());
}

WritableSpan last_text() { return {command_bytes(), command_length}; }

}  // namespace command_line
