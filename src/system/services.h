// Every DOS and BIOS service the program uses, one plain function each: what DOS returns, no policy.
// The DOS build links src/system/dos/, the host build links the simulated machine of tests/sim/.
#pragma once
#include <stdint.h>

namespace dos {

// Carry flag and AX of an int 21h call: on carry, value is the DOS error code.
struct Result {
    bool failed;
    uint16_t value;
};

// A real-mode far pointer, segment in the high word.
using FarPtr = uint32_t;

struct Time {
    uint8_t hours, minutes, seconds, hundredths;
};

// What int 10h 0Fh answers.
struct VideoState {
    uint8_t mode, columns, page;
};

// Int 10h 03h: cursor shape (CH start line, CL end line) and position.
struct Cursor {
    uint16_t shape;
    uint8_t row, column;  // 0-based
};

// The 43-byte disk transfer area that find first fills; only the attribute is used.
struct FindData {
    uint8_t reserved[21];
    uint8_t attribute;
    uint8_t rest[21];
};

// An unopened file control block as 29h fills it: the drive, name and extension, and the current
// block and record size it zeroes; the part that a program segment prefix holds.
struct Fcb {
    uint8_t bytes[16];
};

// What the load-and-execute call is handed, in the program's segment prefix from 5Ch on: the places
// of its two file control blocks and of its command tail, which nothing reads once the program has
// read its own tail (each search sets the disk transfer area that lies there by default).
struct ExecParameters {
    Fcb fcbs[2];          // 5Ch and 6Ch (the second has 20 bytes in a prefix)
    uint8_t unused[4];
    uint8_t tail[128];    // 80h: the count, at most 126 bytes and the CR
};

// Int 21h 4Ah: on error 8, largest is the biggest block DOS could give.
struct ResizeResult {
    bool failed;
    uint16_t error, largest;
};

inline constexpr uint16_t no_critical_error = 0xFFFF;

// Program segment prefix.
uint8_t tail_byte(uint8_t index);         // byte at PSP:81h + index
uint8_t environment_byte(uint16_t offset);  // byte at environment:offset; 0 when there is none
uint16_t code_segment();
uint16_t image_paragraphs();     // PSP, code, data, stack and the transient buffers
uint16_t resident_paragraphs();  // the same less the transient buffers, which a command may use
ExecParameters& exec_parameters();  // PSP:5Ch, once the command tail is read

// Int 21h.
uint16_t version();                        // 30h as the start-up code read it: major in the high byte
Result device_info(uint16_t handle);       // 4400h: DX
void write_stdout(const char* bytes, uint16_t count);  // 40h on handle 1
void direct_console_out(uint8_t c);        // 06h
uint8_t flush_and_read_key();              // 0C07h
void flush_keys();                         // 0C00h
Time time_of_day();                        // 2Ch
uint8_t current_drive();                   // 19h: 0 = A
bool drive_present(uint8_t drive);         // 36h, 1 = A: AX is not FFFFh
Result current_directory(uint8_t drive, char* into64);  // 47h, 1 = A
Result open_read(const char* path);        // 3D00h
Result read(uint16_t handle, uint8_t* into, uint16_t count);  // 3Fh
Result close(uint16_t handle);             // 3Eh
Result find_first(const char* path, uint16_t attributes, FindData* into);  // 1Ah then 4Eh
Result remove(const char* path);           // 41h
uint16_t extended_error();                 // 59h: AX
ResizeResult resize(uint16_t paragraphs);  // 4Ah on the program's block
const char* parse_name(const char* text, uint8_t option, Fcb* into);  // 29h: where it stopped
// 4B00h with environment 0: the child gets a copy of the program's environment. The path is far:
// it may stand in the environment block.
Result exec(FarPtr path, const ExecParameters& parameters);
FarPtr environment_pointer(uint16_t offset);  // environment:offset
FarPtr program_pointer(const char* text);     // a text of the program's own
bool break_checking();                     // 3300h
void set_break_checking(bool on);          // 3301h
FarPtr vector(uint8_t number);             // 35h
void set_vector(uint8_t number, FarPtr handler);  // 25h
FarPtr own_handler(uint8_t number);        // the program's handler for 00h, 04h, 23h or 24h
void disk_reset();                         // 0Dh
[[noreturn]] void end_program(uint8_t status);  // 4Ch

// The critical error the program's int 24h handler met since the last call: DI's error code in the
// low byte, AH in the high byte; no_critical_error when there was none. The handler answers the
// kernel Fail where it may, else Ignore, and the service returns whatever the kernel makes of that
// (a kernel may retry and report success); only where neither is allowed (DOS 2) does it leave
// the service, which then comes back with carry set and error 53h.
uint16_t take_critical_error();
// What 59h answered inside the handler for the last critical error, before the kernel went on
// (DOS 3 and later; meaningless on DOS 2).
uint16_t critical_extended_error();

// BIOS video and data area.
VideoState video_state();                  // 10h 0Fh
uint8_t text_rows();                       // 10h 1130h: DL + 1; 0 when the BIOS does not answer
void set_video_mode(uint8_t mode);         // 10h 00h
inline constexpr uint8_t font_8x14 = 0x11, font_8x8 = 0x12;
void load_font(uint8_t font);              // 10h 11h with AL the font, BL=0: the rows follow it
inline constexpr uint8_t lines_350 = 1, lines_400 = 2;
void select_scan_lines(uint8_t lines);     // 10h 12h BL=30h, AL lines: a VGA's next text mode set
void teletype(uint8_t c, uint8_t page, uint8_t colour);  // 10h 0Eh: colour for graphics modes
void set_page(uint8_t page);               // 10h 05h
Cursor cursor(uint8_t page);               // 10h 03h
void set_cursor_shape(uint16_t shape);     // 10h 01h
void set_cursor_position(uint8_t page, uint8_t row, uint8_t column);  // 10h 02h
void scroll_up(uint8_t attribute, uint8_t bottom_row, uint8_t right_column);  // 10h 06h, one row
uint8_t equipment_byte();                  // 0040:0010
void set_equipment_byte(uint8_t value);
uint16_t page_offset();                    // 0040:004E
void put_cell(uint16_t segment, uint16_t offset, uint16_t cell);  // text video memory

}  // namespace dos
