// The console: video memory, the text area scrolling above the kept last row, the hidden cursor.
#include "system/console.h"

#include "system/critical_record.h"
#include "system/services.h"
#include "system/sections.h"

namespace console {

bool stdin_is_console;
bool stdout_is_console;

namespace {

constexpr uint16_t hidden_cursor = 0x2000;

// The display as the console set it up; a command that changes it makes the console set it up again.
struct Display {
    uint8_t mode, columns, rows, page, equipment;
    bool text;  // a text mode (0 to 3, 7); in any other the lines go through the BIOS teletype
    uint16_t segment, page_start;
};

Display display;
uint16_t start_shape;
uint8_t attribute = 7;
uint8_t row, column;  // 0-based; column == columns after a byte in the last column
bool written;
bool cursor_changed;  // hidden for the program's writing, or shaped for a command

bool is_console(uint16_t handle) {
    dos::Result info = dos::device_info(handle);
    return !info.failed && (info.value & 0x80) && (info.value & 0x03);
}

// Mode 7 is the monochrome adapter's; every other text mode is at B800h.
uint16_t text_segment(uint8_t mode) { return mode == 7 ? 0xB000 : 0xB800; }

uint8_t rows_now() {
    uint8_t rows = dos::text_rows();
    return rows ? rows : 25;
}

void read_display() {
    dos::VideoState state = dos::video_state();
    display.mode = state.mode;
    display.columns = state.columns;
    display.page = state.page;
    display.rows = rows_now();
    display.equipment = dos::equipment_byte();
    display.text = state.mode <= 3 || state.mode == 7;
    display.segment = text_segment(state.mode);
    display.page_start = dos::page_offset();
}

uint8_t last_text_row() { return static_cast<uint8_t>(display.rows - 2); }

// In a graphics mode the BIOS teletype keeps the cursor; the console has none to place.
void place_cursor() {
    if (display.text) dos::set_cursor_position(display.page, row, column);
}

// Down one row; from the bottom of the text area (or the last row) the text area scrolls.
void next_row() {
    column = 0;
    if (row >= last_text_row()) {
        dos::scroll_up(attribute, last_text_row(), static_cast<uint8_t>(display.columns - 1));
        row = last_text_row();
    } else {
        ++row;
    }
}

// Column 1 of the next row, the visible cursor moved there; in a graphics mode the BIOS teletype's
// own line end.
void line_end() {
    if (!display.text) {
        dos::teletype('\r', display.page, 0);
        dos::teletype('\n', display.page, 0);
        return;
    }
    next_row();
    place_cursor();
}

void first_write() {
    written = cursor_changed = true;
    dos::set_cursor_shape(hidden_cursor);
    if (display.text && row > last_text_row()) next_row();
}

// A character at the console's cursor in the current colours. A graphics mode shows no text cells:
// there it goes through the BIOS in the foreground colour (bit 7 would draw with XOR, not blink).
void put_char(uint8_t c) {
    if (!display.text) return dos::teletype(c, display.page, attribute & 15);
    if (column >= display.columns) next_row();
    uint16_t cell_index = static_cast<uint16_t>(row * display.columns + column);
    dos::put_cell(display.segment, static_cast<uint16_t>(display.page_start + cell_index * 2),
                  static_cast<uint16_t>(attribute << 8 | c));
    ++column;
}

// Printing is no step that fails: a critical error met by a write (a printer off-line behind a
// redirection) is taken where it was met and dropped, so that no later step finds it.
void write_out(const char* bytes, uint16_t count) {
    dos::write_stdout(bytes, count);
    critical_record::take();
}

// The console's own mode, rows and page, after a command changed them; the screen is cleared. The
// rows come from the scan lines and the font: 8x14 gives 28 rows in 400 lines, 8x8 gives 50 there,
// and 43 in 350 lines. A VGA keeps the lines a command chose for its next mode set, so they are
// chosen again first (an EGA has 350 alone and takes no choice).
void set_up_display() {
    dos::select_scan_lines(display.rows == 43 ? dos::lines_350 : dos::lines_400);
    dos::set_video_mode(display.mode);
    if (rows_now() != display.rows) dos::load_font(dos::font_8x14);
    if (rows_now() != display.rows) dos::load_font(dos::font_8x8);
    display.rows = rows_now();  // a layout no font gives back: the console follows the BIOS
    dos::set_page(display.page);
    display.page_start = dos::page_offset();
    row = column = 0;
}

}  // namespace

// Start-up code that lies with the code used before the first command: the start-up code's own
// room, under the after-start data, holds no more at no cost (sections.h).
[[gnu::noinline]] BEFORE_FIRST_COMMAND void start() {
    written = cursor_changed = false;
    attribute = 7;
    stdin_is_console = is_console(0);
    stdout_is_console = is_console(1);
    read_display();
    dos::Cursor cursor = dos::cursor(display.page);
    start_shape = cursor.shape;
    row = cursor.row;
    column = cursor.column;
}

void set_colour(uint8_t colour) { attribute = static_cast<uint8_t>((colour & 15) | (colour & 16) << 3); }

// On the console each byte goes to the screen; redirected, each run of bytes between line ends is
// written at once. A CR or LF inside the text ends a row like the line end does.
void print_line(const char* text, uint16_t length) {
    if (stdout_is_console && !written) first_write();
    const char* end = text + length;
    const char* run = text;
    for (const char* p = text;; ++p) {
        if (p == end || *p == '\r' || *p == '\n') {
            if (stdout_is_console) {
                line_end();
            } else {
                write_out(run, static_cast<uint16_t>(p - run));
                write_out("\r\n", 2);
            }
            if (p == end) return;
            run = p + 1;
        } else if (stdout_is_console) {
            put_char(static_cast<uint8_t>(*p));
        }
    }
}

void report_line_end() {
    if (!stdout_is_console) return;
    column = 0;
    if (row < last_text_row()) ++row;
}

// A one-line underline: on scan line 12 of the 14-line cells of the 25-row monochrome mode, else
// on scan line 7, the last line of an 8-line cell.
void show_cursor_for_command() {
    place_cursor();
    dos::set_cursor_shape(display.mode == 7 && display.rows == 25 ? 0x0C0C : 0x0707);
    cursor_changed = true;
}

void check_display() {
    dos::VideoState state = dos::video_state();
    bool adapter_changed = dos::equipment_byte() != display.equipment;
    if (adapter_changed) dos::set_equipment_byte(display.equipment);  // the adapter the console's mode needs
    if (adapter_changed || state.mode != display.mode || state.columns != display.columns || rows_now() != display.rows) {
        set_up_display();
    } else if (state.page != display.page) {
        dos::set_page(display.page);
    } else if (display.text) {
        dos::Cursor cursor = dos::cursor(display.page);
        row = cursor.row;
        column = cursor.column;
        if (row > last_text_row()) line_end();
    }
    if (written) dos::set_cursor_shape(hidden_cursor);
}

void put_cursor_back() {
    if (!cursor_changed) return;
    place_cursor();
    dos::set_cursor_shape(start_shape);
}

}  // namespace console

