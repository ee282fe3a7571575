// The listing reader: the listing file read line by line through numbered handles, each with its
// 512-byte buffer, one DOS read per 512 bytes.
#pragma once
#include "system/text.h"

// A line as read: its whole length, up to 32,767 bytes, apart from the bytes held, which are its
// first ones, as many as a command line could ever use.
struct Line {
    uint16_t length;
    char bytes[128];

    bool empty() const { return length == 0; }
};

namespace listing {

// Opens an existing file for sequential input, read only, under a handle number 1 to 255.
void open(uint16_t number, const char* name);

// The lines from here to the end of the content (the physical end, or a 1Ah): the counting pass.
uint32_t count_lines(uint16_t number);

// The next count lines, each without its CR or CR LF; the last is kept in line. A line read after
// the content has ended fails with "Input past end of file".
void read_lines(uint16_t number, uint32_t count, Line& line);

// Closes the handle if it is open; a closed number is passed over.
void close(uint16_t number);

// Closes whatever is open and ignores what DOS says: the last step of a failure report.
void release_all();

// True while a handle is open on a file (the clean-up may not delete it then).
bool any_open();

}  // namespace listing
