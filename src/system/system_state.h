// What the program takes from the system while it runs and puts back: Ctrl-Break checking and the
// divide-error, overflow and critical-error vectors (the break action is DOS's to restore).
#pragma once

namespace system_state {

// Start-up: the break action that does nothing, the user's break setting kept and checking
// switched off, the program's handlers installed.
void take_over();

// Around a command line: the user's break setting and the vectors found, then taken again.
void hand_back();
void take_again();

// The vectors found before the program's handlers, back in place.
void remove_handlers();

// Every end but the short report's: the visible cursor, the break setting, the vectors.
void put_back();

}  // namespace system_state
