// The listing file, and its reader: read line by line through numbered handles, one open at a
// time and all through the one 512-byte buffer, one DOS read per 512 bytes.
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

// The listing file, in the current directory: the listing command writes it, the clean-up deletes it.
inline constexpr char name[] = "random";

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

// True when a listing file is there that the listing command cannot replace and every run would
// read: read-only, hidden, system, a volume label or a directory. The job does not start then,
// and it stays.
bool stands_in_the_way();

// The clean-up's deletion of an ordinary listing file (a read-only one too); none is no failure.
void remove();

}  // namespace listing
