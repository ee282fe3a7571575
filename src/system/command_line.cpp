// Running a command line: the interpreter's tail and file control blocks, the hand-over, the exec
// and the take-back.
#include "system/command_line.h"

#include "system/console.h"
#include "system/memory.h"
#include "system/services.h"
#include "system/system_state.h"
#include "system/trap.h"

namespace {

constexpr char comspec[] = "COMSPEC=";
constexpr char default_interpreter[] = "\\COMMAND.COM";
constexpr uint16_t environment_limit = 0x8000;  // a block that never ends is not read past 32 KB

bool entry_is_comspec(uint16_t at) {
    for (uint16_t i = 0; i < 8; ++i)
        if (dos::environment_byte(static_cast<uint16_t>(at + i)) != static_cast<uint8_t>(comspec[i])) return false;
    return true;
}

uint16_t next_entry(uint16_t at) {
    while (at < environment_limit && dos::environment_byte(at) != 0) ++at;
    return static_cast<uint16_t>(at + 1);
}

}  // namespace

__attribute__((noinline)) void find_interpreter(char* path, uint16_t capacity) {
    for (uint16_t at = 0; at < environment_limit && dos::environment_byte(at) != 0; at = next_entry(at)) {
        if (!entry_is_comspec(at)) continue;
        uint16_t length = 0;
        for (at = static_cast<uint16_t>(at + 8); at < environment_limit; ++at, ++length) {
            if (length == capacity) trap::fail_step(Failure::illegal_function_call);
            if ((path[length] = static_cast<char>(dos::environment_byte(at))) == 0) return;
        }
        break;
    }
    for (uint16_t i = 0; i < sizeof default_interpreter; ++i) path[i] = default_interpreter[i];
}

void build_tail(const CommandText& command, uint8_t* tail) {
    tail[0] = static_cast<uint8_t>(3 + command.length);
    tail[1] = '/';
    tail[2] = 'C';
    tail[3] = ' ';
    for (uint16_t i = 0; i < command.length; ++i) tail[4 + i] = static_cast<uint8_t>(command.bytes[i]);
    tail[4 + command.length] = '\r';
}

__attribute__((noinline)) void run_command_line(const CommandText& command) {
    static uint8_t tail[129];
    static char interpreter[128];
    static dos::Fcb fcb1, fcb2;

    build_tail(command, tail);
    find_interpreter(interpreter, sizeof interpreter);
    const char* text = reinterpret_cast<const char*>(tail + 4);
    text = dos::parse_name(text, 1, &fcb1);  // the first skips leading separators
    text = dos::parse_name(text, 0, &fcb1);
    dos::parse_name(text, 0, &fcb2);

    memory::give_back();
    system_state::restore_break_and_vectors();
    console::show_cursor_for_command();
    dos::Result started = dos::exec(interpreter, tail, &fcb1, &fcb2);
    console::check_display();
    system_state::reinstall_handlers_break_off();
    memory::take_back();

    if (started.failed)
        trap::fail_step(started.value == 8 ? Failure::out_of_memory : Failure::illegal_function_call);
}
