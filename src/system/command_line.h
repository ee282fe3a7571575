// Running one command line through the command interpreter, with the program's memory, break
// setting, vectors and cursor handed over for the time it runs.
#pragma once
#include "system/text.h"

// The interpreter: the first environment entry COMSPEC, else "\COMMAND.COM". Fails with
// "Illegal function call" for a value longer than a DOS path can be.
void find_interpreter(char* path, uint16_t capacity);

// "/C", one blank, the command and CR, behind its count byte.
void build_tail(const CommandText& command, uint8_t* tail);

void run_command_line(const CommandText& command);
