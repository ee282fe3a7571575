// The job: list the source directory into "random", count its lines, draw one fairly, copy it to
// the output name and confirm.
#pragma once
#include <stdint.h>

#include "picker/command_tail.h"

namespace job {

// Draws a line from 1 to names (count - 1) with every line equally likely; 0 for no names.
// A draw of count stands for no line, and is drawn again.
uint32_t pick_line(uint32_t count);

// The listing command's text, built before the first command runs.
void prepare(Span source);

// Runs the listing command prepare built, then draws and copies: true when the copy command ran,
// false when the draw picked no name.
bool run(const Span& source, const Span& output);

}  // namespace job
