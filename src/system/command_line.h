// Running one command line through the command interpreter, with the program's memory, break
// setting, vectors and cursor handed over for the time it runs.
#pragma once
#include "system/services.h"
#include "system/text.h"

// A command text for the interpreter, at most 124 bytes, built where the load-and-execute call
// takes its command tail from: after the count byte and "/C ", before the CR that ends it.
struct CommandText {
    static constexpr uint16_t capacity = 124;
    uint16_t length;
    char tail[1 + 3 + capacity + 1];

    char* bytes() { return tail + 4; }
};

// The one command text of the program: built, then run.
extern CommandText command_text;

// Appends to the command text; bytes past its 124 fail with "Illegal function call" before any
// is copied.
void append_command(Span bytes);

// The command text run through the interpreter: the tail gets its count byte, "/C", one blank and
// the CR around the text.
void run_command_line();
