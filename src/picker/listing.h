// The listing reader: the listing file read line by line through numbered handles, each with its
// 512-byte buffer, one DOS read per 512 bytes.
#pragma once
#include "system/text.h"

// A line as read: its full length counts, up to 32,767 bytes, while the buffer keeps what a
// command line could ever use. A longer line fails any join before a byte is copied.
using Line = Text<128>;

namespace listing {

// Opens an existing file for sequential input, read only, under a handle number 1 to 255.
void open(uint16_t number, const char* name);

// True when nothing but a 1Ah (and what follows it) remains before the end of the file.
bool at_end(uint16_t number);

// The next line, without its CR or CR LF.
void read_line(uint16_t number, Line& line);

// Closes the handle if it is open; a closed number is passed over.
void close(uint16_t number);

// Closes whatever is open and ignores what DOS says: the last step of a failure report.
void release_all();

// True while a handle is open on a file (the clean-up may not delete it then).
bool any_open();

}  // namespace listing
