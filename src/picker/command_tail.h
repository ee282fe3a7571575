// The command tail: read from the program segment prefix, normalised, and split at its first blank.
#pragma once
#include "system/text.h"

using TailText = Text<126>;

namespace command_tail {

// Leading blanks skipped, up to the first CR or NUL, a to z upper-cased.
void read(TailText& tail);

// Splits at the first blank into the source directory and the output name; false when there is none.
bool split(const TailText& tail, Span& source, Span& output);

// The usage request: exactly "?" or "/?".
bool is_usage_request(const TailText& tail);

}  // namespace command_tail
