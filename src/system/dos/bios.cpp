// The BIOS services of the seam: int 10h video, the BIOS data area and text video memory. Each
// wrapper loads its function number inside the asm and only the registers its service reads. BP
// is saved around every call: some BIOSes destroy it when the screen scrolls (06h, and 0Eh at the
// bottom row) or the mode is set. The services answer only where the wrapper says; 03h also
// zeroes AX on some BIOSes, and 1130h answers in ES:BP as well.
#include "system/services.h"

namespace dos {
namespace {

// A byte or word of the BIOS data area at 0040:offset.
template <typename T>
inline T bios_data(uint16_t offset) {
    T value;
    asm volatile("pushw $0x40\n\tpopw %%fs\n\tmov %%fs:(%1), %0" : "=q"(value) : "r"(uint32_t{offset}));  // q: a byte register too
    return value;
}

}  // namespace

VideoState video_state() {
    uint16_t ax, bx;  // 0Fh: AL mode, AH columns, BH page
    asm volatile("pushl %%ebp\n\tmovb $0x0F, %%ah\n\tint $0x10\n\tpopl %%ebp" : "=a"(ax), "=b"(bx));
    return {static_cast<uint8_t>(ax), static_cast<uint8_t>(ax >> 8), static_cast<uint8_t>(bx >> 8)};
}

uint8_t text_rows() {
    uint16_t ax, bx = 0, cx, dx = 0;  // 1130h, BH=0: DL rows - 1, CX bytes a character, ES:BP the font
    asm volatile("pushl %%ebp\n\tpushw %%es\n\tmovw $0x1130, %%ax\n\tint $0x10\n\tpopw %%es\n\tpopl %%ebp"
                 : "=a"(ax), "+b"(bx), "=c"(cx), "+d"(dx));
    return dx & 0xFF ? static_cast<uint8_t>(dx + 1) : 0;  // DL unchanged where the BIOS does not answer
}

void set_video_mode(uint8_t mode) {
    uint16_t ax = mode;  // 00h: AL the mode; BX, CX, DX taken as changed, as some BIOSes do
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp" : "+a"(ax)::"bx", "cx", "dx", "memory");
}

void load_font(uint8_t font) {
    uint16_t ax = static_cast<uint16_t>(0x1100 | font);  // 11h, BL=0: font block 0; it sets the mode again
    asm volatile("pushl %%ebp\n\txorb %%bl, %%bl\n\tint $0x10\n\tpopl %%ebp" : "+a"(ax)::"bx", "cx", "dx", "memory");
}

void select_scan_lines(uint8_t lines) {
    uint16_t ax = static_cast<uint16_t>(0x1200 | lines);  // 12h, BL=30h, AL=1 or 2: AL 12h where the BIOS has it
    asm volatile("pushl %%ebp\n\tmovb $0x30, %%bl\n\tint $0x10\n\tpopl %%ebp" : "+a"(ax)::"bx", "memory");
}

void teletype(uint8_t c, uint8_t page, uint8_t colour) {
    uint16_t ax = static_cast<uint16_t>(0x0E00 | c);  // 0Eh: AL the character, BH the page, BL the colour
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp" : "+a"(ax) : "b"(static_cast<uint16_t>(page << 8 | colour)) : "memory");
}

void set_page(uint8_t page) {
    uint16_t ax = static_cast<uint16_t>(0x0500 | page);  // 05h: AL the page
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp" : "+a"(ax)::"memory");
}

Cursor cursor(uint8_t page) {
    uint16_t ax, cx, dx;  // 03h, BH the page: CX the shape, DH row, DL column
    asm volatile("pushl %%ebp\n\tmovb $0x03, %%ah\n\tint $0x10\n\tpopl %%ebp"
                 : "=a"(ax), "=c"(cx), "=d"(dx)
                 : "b"(static_cast<uint16_t>(page << 8)));
    return {cx, static_cast<uint8_t>(dx >> 8), static_cast<uint8_t>(dx)};
}

void set_cursor_shape(uint16_t shape) {
    uint16_t ax;  // 01h: CH start line, CL end line
    asm volatile("pushl %%ebp\n\tmovb $0x01, %%ah\n\tint $0x10\n\tpopl %%ebp" : "=a"(ax) : "c"(shape) : "memory");
}

void set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
    uint16_t ax;  // 02h: BH the page, DH row, DL column
    asm volatile("pushl %%ebp\n\tmovb $0x02, %%ah\n\tint $0x10\n\tpopl %%ebp"
                 : "=a"(ax)
                 : "b"(static_cast<uint16_t>(page << 8)), "d"(static_cast<uint16_t>(row << 8 | column))
                 : "memory");
}

void scroll_up(uint8_t attribute, uint8_t bottom_row, uint8_t right_column) {
    uint16_t ax;  // 06h, AL=1: one row; BH the blank row's attribute, CX=0 the top left, DX the bottom right
    asm volatile("pushl %%ebp\n\tmovw $0x0601, %%ax\n\txorw %%cx, %%cx\n\tint $0x10\n\tpopl %%ebp"
                 : "=a"(ax)
                 : "b"(static_cast<uint16_t>(attribute << 8)), "d"(static_cast<uint16_t>(bottom_row << 8 | right_column))
                 : "cx", "memory");
}

uint8_t equipment_byte() { return bios_data<uint8_t>(0x10); }

void set_equipment_byte(uint8_t value) {
    asm volatile("pushw $0x40\n\tpopw %%fs\n\tmovb %0, %%fs:0x10" ::"q"(value) : "memory");
}

uint16_t page_offset() { return bios_data<uint16_t>(0x4E); }

void put_cell(uint16_t segment, uint16_t offset, uint16_t cell) {
    asm volatile("movw %0, %%fs\n\tmovw %1, %%fs:(%2)" ::"r"(segment), "r"(cell), "r"(uint32_t{offset}) : "memory");
}

}  // namespace dos
