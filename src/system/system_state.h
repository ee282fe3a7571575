// What the program takes from the system while it runs and puts back: Ctrl-Break checking and the
// divide-error, overflow and critical-error vectors (the break action is DOS's to restore).
#pragma once

namespace system_state {

// Start-up: the break action that does nothing, the user's break setting kept and checking
// switched off, the program's handlers installed.
void install_handlers_break_off();

// Around a command line: the user's break setting and the vectors found, then taken again.
void restore_break_and_vectors();
void reinstall_handlers_break_off();

// The vectors found before the program's handlers, back in place.
void restore_vectors();

// Every end but the short report's: the visible cursor, the break setting, the vectors.
void restore_cursor_break_and_vectors();

}  // namespace system_state
