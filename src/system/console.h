// The program's console: lines written straight into text video memory in colour, or as plain
// bytes with CR LF when standard output is redirected.
#pragma once
#include <stdint.h>

namespace console {

// Decided once at start-up: a character device flagged as console input or output.
extern bool stdin_is_console;
extern bool stdout_is_console;

// Start-up: the console kinds, the display as it is, the cursor where it stands.
void start();

// Foreground colour 0 to 31 (16 to 31 blink) for the text printed from now on.
void set_colour(uint8_t colour);

// The PC text colours the program prints in.
inline constexpr uint8_t cyan = 3, light_green = 10, light_magenta = 13;

// The text, then a line end.
void print_line(const char* text, uint16_t length);

// A line end written by a failure report through DOS: column 1 of the next row, no scrolling.
void report_line_end();

// Before a command line: the visible cursor at the console's cursor, in the normal underline shape.
void show_cursor_for_command();

// After a command line: the display set up again if the command changed it, else the console's
// cursor taken from where the command left it.
void check_display();

// At the end, if the program wrote to the screen or ran a command: the visible cursor at the
// console's cursor in the shape it had at start.
void put_cursor_back();

}  // namespace console
