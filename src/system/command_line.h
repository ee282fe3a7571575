// Running one command line through the command interpreter, with the program's memory, break
// setting, vectors and cursor handed over for the time it runs.
#pragma once
#include "system/services.h"
#include "system/text.h"

namespace command_line {

// DOS hands the child 128 bytes of tail, the count, at most 126 bytes and the CR: "/C ", 123 bytes
// of command text and the CR fill them.
inline constexpr uint16_t capacity = 123;

// A new command text, empty.
void begin();

// Appends to the command text; bytes past its 123 fail with "Illegal function call" before any
// is copied.
void append(Span bytes);

// The command text run through the interpreter: the tail gets its count byte, "/C", one blank and
// the CR around the text.
void run();

// The command text last run, lent to the caller to change for showing until the next begin.
WritableSpan last_text();

}  // namespace command_line
