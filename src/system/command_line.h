// Running one command line through the command interpreter, with the program's memory, break
// setting, vectors and cursor handed over for the time it runs.
#pragma once
#include "system/services.h"
#include "system/text.h"

// A command text for the interpreter, built where the load-and-execute call takes its command tail
// from: after the count byte and "/C ", before the CR that ends it. DOS hands the child 128 bytes
// of tail, the count, at most 126 bytes and the CR: "/C ", 123 bytes and the CR fill them.
struct CommandText {
    static constexpr uint16_t capacity = 123;
    uint16_t length;
    char tail[1 + 3 + capacity + 1];

    char* bytes() { return tail + 4; }
};

// The one command text of the program: built, then run.
extern CommandText command_text;

// Appends to the command text; bytes past its 123 fail with "Illegal function call" before any
// is copied.
void append_command(Span bytes);

// The command text run through the interpreter: the tail gets its count byte, "/C", one blank and
// the CR around the text.
void run_command_line();
