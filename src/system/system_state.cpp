// Ctrl-Break checking and the interrupt vectors that the program takes over.
#include "system/system_state.h"

#include "system/console.h"
#include "system/services.h"
#include "system/sections.h"

namespace system_state {
namespace {

constexpr uint8_t taken_vectors[] = {0x00, 0x04, 0x24};
dos::FarPtr found_vectors[3];
bool installed;
bool user_break_setting;

void install_handlers() {
    for (int i = 0; i < 3; ++i) {
        found_vectors[i] = dos::vector(taken_vectors[i]);
        dos::set_vector(taken_vectors[i], dos::own_handler(taken_vectors[i]));
    }
    installed = true;
}

void keep_break_setting() {
    user_break_setting = dos::break_checking();
    dos::set_break_checking(false);
}

}  // namespace

START_UP void install_handlers_break_off() {
    dos::set_vector(0x23, dos::own_handler(0x23));
    keep_break_setting();
    install_handlers();
}

void restore_break_and_vectors() {
    dos::set_break_checking(user_break_setting);
    restore_vectors();
}

void reinstall_handlers_break_off() {
    install_handlers();
    keep_break_setting();
}

void restore_vectors() {
    if (!installed) return;
    for (int i = 0; i < 3; ++i) dos::set_vector(taken_vectors[i], found_vectors[i]);
    installed = false;
}

void restore_cursor_break_and_vectors() {
    console::put_cursor_back();
    dos::set_break_checking(user_break_setting);
    restore_vectors();
}

}  // namespace system_state
