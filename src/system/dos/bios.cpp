// The BIOS services of the seam: int 10h video, the BIOS data area and text video memory.
#include "system/services.h"

namespace dos {
namespace {

// One int 10h call, BP saved around it (some BIOSes change it on scrolling): every register in
// and out, for the services that answer in BX, CX or DX or may change them (mode set, font load).
inline void int10_regs(uint16_t& ax, uint16_t& bx, uint16_t& cx, uint16_t& dx) {
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp" : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)::"memory");
}

// The services that change nothing but AX.
inline void int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp" : "+a"(ax) : "b"(bx), "c"(cx), "d"(dx) : "memory");
}

// A byte or word of the BIOS data area at 0040:offset.
template <typename T>
inline T bios_data(uint16_t offset) {
    T value;
    asm volatile("pushw $0x40\n\tpopw %%fs\n\tmov %%fs:(%1), %0" : "=q"(value) : "r"(uint32_t{offset}));  // q: a byte register too
    return value;
}

}  // namespace

VideoState video_state() {
    uint16_t ax = 0x0F00, bx = 0, cx = 0, dx = 0;  // AL mode, AH columns, BH page
    int10_regs(ax, bx, cx, dx);
    return {static_cast<uint8_t>(ax), static_cast<uint8_t>(ax >> 8), static_cast<uint8_t>(bx >> 8)};
}

uint8_t text_rows() {
    uint16_t ax = 0x1130, bx = 0, cx = 0, dx = 0;  // DL rows - 1; unchanged where the BIOS does not answer
    asm volatile("pushl %%ebp\n\tpushw %%es\n\tint $0x10\n\tpopw %%es\n\tpopl %%ebp"
                 : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)::"memory");
    return dx & 0xFF ? static_cast<uint8_t>(dx + 1) : 0;
}

void set_video_mode(uint8_t mode) {
    uint16_t ax = mode, bx = 0, cx = 0, dx = 0;
    int10_regs(ax, bx, cx, dx);
}

void load_font(uint8_t font) {
    uint16_t ax = static_cast<uint16_t>(0x1100 | font), bx = 0, cx = 0, dx = 0;  // BL = 0: font block 0
    int10_regs(ax, bx, cx, dx);
}

void select_350_lines() { int10(0x1201, 0x30); }

// Reads AL, BH and BL only; BP saved, since a BIOS whose scroll destroys it does so when a line end
// scrolls the screen here too.
void teletype(uint8_t c, uint8_t page, uint8_t colour) {
    uint16_t ax = static_cast<uint16_t>(0x0E00 | c);
    asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp" : "+a"(ax) : "b"(static_cast<uint16_t>(page << 8 | colour)) : "memory");
}

void set_page(uint8_t page) { int10(static_cast<uint16_t>(0x0500 | page)); }

Cursor cursor(uint8_t page) {
    uint16_t ax = 0x0300, bx = static_cast<uint16_t>(page << 8), cx = 0, dx = 0;  // CX shape, DH row, DL column
    int10_regs(ax, bx, cx, dx);
    return {cx, static_cast<uint8_t>(dx >> 8), static_cast<uint8_t>(dx)};
}

void set_cursor_shape(uint16_t shape) { int10(0x0100, 0, shape); }

void set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
    int10(0x0200, static_cast<uint16_t>(page << 8), 0, static_cast<uint16_t>(row << 8 | column));
}

void scroll_up(uint8_t attribute, uint8_t bottom_row, uint8_t right_column) {
    int10(0x0601, static_cast<uint16_t>(attribute << 8), 0, static_cast<uint16_t>(bottom_row << 8 | right_column));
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
