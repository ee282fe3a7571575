// The BIOS services of the seam: int 10h video, the BIOS data area and text video memory. The
// int 10h calls go through one form for each register shape. A form loads the function number
// inside the asm and only the registers its service reads, and declares BP destroyed: some BIOSes
// destroy it when the screen scrolls (06h, and 0Eh at the bottom row) or the mode is set. The
// function that calls saves it once, where a save around each call costs four bytes.
// The services answer only where the form says; 03h also zeroes AX on some BIOSes, and 1130h
// answers in ES:BP as well.
#include "system/services.h"

namespace dos {
namespace {

// A byte or word of the BIOS data area at 0040:Offset, the offset a displacement in the instruction.
template <typename T, uint16_t Offset>
inline T bios_data() {
    T value;
    asm volatile("pushw $0x40\n\tpopw %%fs\n\tmov %%fs:%c1, %0" : "=q"(value) : "i"(Offset));  // q: a byte register too
    return value;
}

// High and low bytes as one word: the high byte moved into its half of the register, where a
// shift and an or of the 32-bit promotions cost twice as many bytes.
[[gnu::always_inline]] inline uint16_t word(uint8_t high, uint8_t low) {
    uint16_t value = low;
    asm("movb %1, %h0" : "+Q"(value) : "qmi"(high));
    return value;
}

// The forms, named by what they load: ah the function alone, al the function and the argument in
// AL, ax a function and subfunction; then b, c and d for BX, CX and DX as given. Each declares
// what its services answer in or destroy, and no more: a wider form costs bytes at every call.
// BX and DX alone take the function either way (video_bd).
struct Registers {
    uint16_t ax, bx, cx, dx;
};

// AX and BX back.
template <uint8_t Function>
[[gnu::always_inline]] inline Registers video_ah() {
    Registers r;
    asm volatile("movb %2, %%ah\n\tint $0x10" : "=a"(r.ax), "=b"(r.bx) : "i"(Function) : "ebp");
    return r;
}

// AX, CX and DX back.
template <uint8_t Function>
[[gnu::always_inline]] inline Registers video_ah_b(uint16_t bx) {
    Registers r;
    asm volatile("movb %3, %%ah\n\tint $0x10"
                 : "=a"(r.ax), "=c"(r.cx), "=d"(r.dx)
                 : "i"(Function), "b"(bx) : "ebp");
    return r;
}

template <uint8_t Function>
[[gnu::always_inline]] inline void video_ah_c(uint16_t cx) {
    uint16_t ax;
    asm volatile("movb %1, %%ah\n\tint $0x10" : "=a"(ax) : "i"(Function), "c"(cx) : "ebp", "memory");
}

// BX and DX given: the function in AH; or a function and subfunction in the whole of AX, with CX
// zeroed, the top left corner of a window.
template <uint16_t Function>
[[gnu::always_inline]] inline void video_bd(uint16_t bx, uint16_t dx) {
    uint16_t ax;
    if constexpr (Function <= 0xFF)
        asm volatile("movb %1, %%ah\n\tint $0x10"
                     : "=a"(ax)
                     : "i"(Function), "b"(bx), "d"(dx)
                     : "ebp", "memory");
    else
        asm volatile("movw %1, %%ax\n\txorw %%cx, %%cx\n\tint $0x10"
                     : "=a"(ax)
                     : "i"(Function), "b"(bx), "d"(dx)
                     : "cx", "ebp", "memory");
}

template <uint8_t Function>
[[gnu::always_inline]] inline void video_al(uint8_t al) {
    uint16_t ax = word(Function, al);
    asm volatile("int $0x10" : "+a"(ax)::"bx", "cx", "dx", "ebp", "memory");
}

template <uint8_t Function, uint8_t Bl>
[[gnu::always_inline]] inline void video_al_bl(uint8_t al) {
    uint16_t ax = word(Function, al);
    if constexpr (Bl == 0)  // the shorter zeroing
        asm volatile("xorb %%bl, %%bl\n\tint $0x10" : "+a"(ax)::"bx", "cx", "dx", "ebp", "memory");
    else
        asm volatile("movb %1, %%bl\n\tint $0x10" : "+a"(ax) : "i"(Bl) : "bx", "cx", "dx", "ebp", "memory");
}

template <uint8_t Function>
[[gnu::always_inline]] inline void video_al_bx(uint8_t al, uint16_t bx) {
    uint16_t ax = word(Function, al);
    asm volatile("int $0x10" : "+a"(ax) : "b"(bx) : "ebp", "memory");
}

// AX whole (a function with a subfunction in AL), BX and DX. ES saved too: 1130h answers in ES:BP.
template <uint16_t Function>
[[gnu::always_inline]] inline Registers video_ax_bd(uint16_t bx, uint16_t dx) {
    Registers r;
    r.bx = bx;
    r.dx = dx;
    asm volatile("pushw %%es\n\tmovw %4, %%ax\n\tint $0x10\n\tpopw %%es"
                 : "=a"(r.ax), "+b"(r.bx), "=c"(r.cx), "+d"(r.dx)
                 : "i"(Function) : "ebp");
    return r;
}

}  // namespace

VideoState video_state() {
    Registers r = video_ah<0x0F>();  // AL mode, AH columns, BH page
    return {static_cast<uint8_t>(r.ax), static_cast<uint8_t>(r.ax >> 8), static_cast<uint8_t>(r.bx >> 8)};
}

uint8_t text_rows() {
    Registers r = video_ax_bd<0x1130>(0, 0);  // BH=0: DL rows - 1, CX bytes a character, ES:BP the font
    return r.dx & 0xFF ? static_cast<uint8_t>(r.dx + 1) : 0;  // DL unchanged where the BIOS does not answer
}

void set_video_mode(uint8_t mode) { video_al<0x00>(mode); }

void load_font(uint8_t font) { video_al_bl<0x11, 0x00>(font); }  // BL=0: font block 0; it sets the mode again

void select_scan_lines(uint8_t lines) { video_al_bl<0x12, 0x30>(lines); }  // AL 12h where the BIOS has it

void teletype(uint8_t c, uint8_t page, uint8_t colour) { video_al_bx<0x0E>(c, word(page, colour)); }

void set_page(uint8_t page) { video_al<0x05>(page); }

Cursor cursor(uint8_t page) {
    Registers r = video_ah_b<0x03>(word(page, 0));  // CX the shape, DH row, DL column
    return {r.cx, static_cast<uint8_t>(r.dx >> 8), static_cast<uint8_t>(r.dx)};
}

void set_cursor_shape(uint16_t shape) { video_ah_c<0x01>(shape); }  // CH start line, CL end line

void set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
    video_bd<0x02>(word(page, 0), word(row, column));
}

void scroll_up(uint8_t attribute, uint8_t bottom_row, uint8_t right_column) {
    // AL=1: one row; BH the blank row's attribute, CX=0 the top left, DX the bottom right
    video_bd<0x0601>(word(attribute, 0), word(bottom_row, right_column));
}

uint8_t equipment_byte() { return bios_data<uint8_t, 0x10>(); }

void set_equipment_byte(uint8_t value) {
    asm volatile("pushw $0x40\n\tpopw %%fs\n\tmovb %0, %%fs:0x10" ::"q"(value) : "memory");
}

uint16_t page_offset() { return bios_data<uint16_t, 0x4E>(); }

void put_cell(uint16_t segment, uint16_t offset, uint16_t cell) {
    asm volatile("movw %0, %%fs\n\tmovw %1, %%fs:(%2)" ::"r"(segment), "r"(cell), "b"(offset) : "memory");  // BX: a 16-bit address
}

}  // namespace dos
