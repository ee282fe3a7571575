// The listing file, and its reader: read line by line through one of two handles at a time, both
// through the one 512-byte buffer, one DOS read per 512 bytes.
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

// The listing handles, numbered 1 and 2: the counting pass's and the picking pass's. The type holds
// no other number, so no other can be asked for.
enum class Handle : uint8_t { counting = 1, picking = 2 };

// Opens an existing file for sequential input, read only, under a handle. None may be open: the
// counting pass closes its handle before the picking pass opens its own, so one buffer serves both.
void open(Handle handle, const char* name);

// The lines of the open file from here to the end of the content (the physical end, or a 1Ah):
// the counting pass.
uint32_t count_lines();

// The next count lines of the open file, each without its CR or CR LF; the last is kept in line.
// A line read after the content has ended fails with "Input past end of file".
void read_lines(uint32_t count, Line& line);

// Closes the handle if it is open; one that is not is passed over.
void close(Handle handle);

// Closes whatever is open and ignores what DOS says: the last step of a failure report.
void release_all();

// True when a listing file is there that the listing command cannot replace and every run would
// read: read-only, hidden, system, a volume label or a directory. The job does not start then,
// and it stays.
bool stands_in_the_way();

// The clean-up's deletion of an ordinary listing file (a read-only one too); none is no failure.
void remove();

}  // namespace listing
