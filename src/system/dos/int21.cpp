// The DOS services of the seam: int 21h wrappers and the program segment prefix. Each wrapper
// loads its function number inside the asm, a 16-bit move, and only the registers its service
// reads; it declares every register the service returns or destroys, on DOS 2 as well (the
// interrupt lists: 59h destroys CL, DX, SI, DI, BP, DS and ES; 4Bh on DOS 2 every register, see
// dos_exec; 36h answers in AX to DX; the others keep all but what they answer).
//
// The int 24h handler writes the critical-error record inside a service, behind the compiler's
// back. So the record is volatile, and every wrapper of a service that can meet a critical error
// (one that reaches a disk or a device: 06h, 0Dh, 36h, 3Dh, 3Eh, 3Fh, 40h, 41h, 47h, 4Eh) has a
// "memory" clobber: no read of the record moves before its int 21h, and none is dropped for a
// value the compiler thinks it knows. The check of the built image (tests/image) holds the
// program to it.
#include "system/sections.h"
#include "system/services.h"

extern "C" {
extern uint8_t psp[256];        // the program segment prefix, at offset 0 of the segment
extern uint16_t dos_version;    // set by the start-up code
extern volatile uint16_t critical_error;  // written by the int 24h handler
extern volatile uint16_t critical_extended;
void break_handler();
void critical_handler();
void fault_handler();
__attribute__((regparm(3))) uint32_t dos_exec(uint32_t path, const void* block);
}

namespace dos {
namespace {

// One int 21h call with AX = Function: carry and AX out, DS = ES = the program's segment.
template <uint16_t Function>
inline Result int21() {
    uint16_t ax;
    bool carry;
    asm volatile("movw %2, %%ax\n\tint $0x21" : "=a"(ax), "=@ccc"(carry) : "i"(Function) : "memory");
    return {carry, ax};
}

template <uint16_t Function>
inline Result int21_dx(uint16_t dx) {
    uint16_t ax;
    bool carry;
    asm volatile("movw %2, %%ax\n\tint $0x21" : "=a"(ax), "=@ccc"(carry) : "i"(Function), "d"(dx) : "memory");
    return {carry, ax};
}

template <uint16_t Function>
inline Result int21_bx(uint16_t bx) {
    uint16_t ax;
    bool carry;
    asm volatile("movw %2, %%ax\n\tint $0x21" : "=a"(ax), "=@ccc"(carry) : "i"(Function), "b"(bx) : "memory");
    return {carry, ax};
}

template <uint16_t Function>
inline Result int21_bcd(uint16_t bx, uint16_t cx, uint16_t dx) {
    uint16_t ax;
    bool carry;
    asm volatile("movw %2, %%ax\n\tint $0x21"
                 : "=a"(ax), "=@ccc"(carry)
                 : "i"(Function), "b"(bx), "c"(cx), "d"(dx)
                 : "memory");
    return {carry, ax};
}

// Parameter block of 4B00h.
struct ExecBlock {
    uint16_t environment;
    FarPtr tail, fcb1, fcb2;
} __attribute__((packed));

// The whole address: the image lies below 64 KB (the link checks it), so its high half is zero
// and no zero extension is needed where the offset goes into a far pointer or a register.
inline uint32_t offset_of(const void* p) { return reinterpret_cast<uint32_t>(p); }

}  // namespace

uint8_t tail_byte(uint8_t index) { return psp[0x81 + index]; }

ExecParameters& exec_parameters() { return *reinterpret_cast<ExecParameters*>(psp + 0x5C); }

uint8_t environment_byte(uint16_t offset) {
    uint16_t segment = *reinterpret_cast<uint16_t*>(psp + 0x2C);
    if (segment == 0) return 0;
    uint8_t value;
    asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(value) : "r"(segment), "b"(offset));  // BX: a 16-bit address
    return value;
}

uint16_t code_segment() {
    uint16_t cs;
    asm("movw %%cs, %0" : "=r"(cs));
    return cs;
}

// The counts the link works out, loaded as 16-bit immediates.
uint16_t image_paragraphs() {
    uint16_t count;
    asm("movw $image_paragraph_count, %0" : "=r"(count));
    return count;
}

uint16_t resident_paragraphs() {
    uint16_t count;
    asm("movw $resident_paragraph_count, %0" : "=r"(count));
    return count;
}

uint16_t version() { return static_cast<uint16_t>(dos_version << 8 | dos_version >> 8); }

Result device_info(uint16_t handle) {
    uint16_t ax, dx;  // 4400h: DX the device information; AX destroyed
    bool carry;
    asm volatile("movw $0x4400, %%ax\n\tint $0x21" : "=a"(ax), "=d"(dx), "=@ccc"(carry) : "b"(handle));
    return {carry, carry ? ax : dx};
}

void write_stdout(const char* bytes, uint16_t count) {
    uint16_t ax;  // 40h on handle 1: AX the bytes written
    asm volatile("movw $0x4000, %%ax\n\tmovw $1, %%bx\n\tint $0x21"
                 : "=a"(ax)
                 : "c"(count), "d"(offset_of(bytes))
                 : "bx", "memory");
}

void direct_console_out(uint8_t c) { int21_dx<0x0600>(c); }  // AL the character

uint8_t flush_and_read_key() { return static_cast<uint8_t>(int21<0x0C07>().value); }

void flush_keys() { int21<0x0C00>(); }

BEFORE_FIRST_COMMAND Time time_of_day() {
    uint16_t ax, cx, dx;  // CH:CL hours:minutes, DH:DL seconds:hundredths
    asm volatile("movb $0x2C, %%ah\n\tint $0x21" : "=a"(ax), "=c"(cx), "=d"(dx));
    return {static_cast<uint8_t>(cx >> 8), static_cast<uint8_t>(cx), static_cast<uint8_t>(dx >> 8),
            static_cast<uint8_t>(dx)};
}

uint8_t current_drive() { return static_cast<uint8_t>(int21<0x1900>().value); }

bool drive_present(uint8_t drive) {
    uint16_t ax, bx, cx, dx = drive;  // 36h: AX=FFFFh an invalid drive; BX, CX, DX the free space
    asm volatile("movb $0x36, %%ah\n\tint $0x21" : "=a"(ax), "=b"(bx), "=c"(cx), "+d"(dx)::"memory");
    return ax != 0xFFFF;
}

Result current_directory(uint8_t drive, char* into64) {
    uint16_t ax;  // 47h: DS:SI the 64-byte buffer; AX 0100h (DOS 5) or the error
    bool carry;
    asm volatile("movb $0x47, %%ah\n\tint $0x21"
                 : "=a"(ax), "=@ccc"(carry)
                 : "d"(uint16_t{drive}), "S"(into64)
                 : "memory");
    return {carry, ax};
}

Result open_read(const char* path) { return int21_dx<0x3D00>(offset_of(path)); }

Result read(uint16_t handle, uint8_t* into, uint16_t count) {
    return int21_bcd<0x3F00>(handle, count, offset_of(into));
}

Result close(uint16_t handle) { return int21_bx<0x3E00>(handle); }

Result find_first(const char* path, uint16_t attributes, FindData* into) {
    int21_dx<0x1A00>(offset_of(into));  // the disk transfer area
    return int21_bcd<0x4E00>(0, attributes, offset_of(path));
}

Result remove(const char* path) { return int21_dx<0x4100>(offset_of(path)); }

uint16_t extended_error() {
    uint16_t ax, bx, cx, dx;  // BX, CH answers; CL, DX, SI, DI, BP, DS, ES destroyed
    asm volatile("pushw %%ds\n\tpushw %%es\n\tpushl %%esi\n\tpushl %%edi\n\tpushl %%ebp\n\t"
                 "movw $0x5900, %%ax\n\txorw %%bx, %%bx\n\tint $0x21\n\t"
                 "popl %%ebp\n\tpopl %%edi\n\tpopl %%esi\n\tpopw %%es\n\tpopw %%ds"
                 : "=a"(ax), "=b"(bx), "=c"(cx), "=d"(dx));
    return ax;
}

ResizeResult resize(uint16_t paragraphs) {
    uint16_t ax, bx = paragraphs;  // ES = the program's segment, which is also its PSP
    bool carry;
    asm volatile("movb $0x4A, %%ah\n\tint $0x21" : "=a"(ax), "+b"(bx), "=@ccc"(carry)::"memory");
    return {carry, ax, bx};  // on error 8, BX is the largest block DOS could give
}

const char* parse_name(const char* text, uint8_t option, Fcb* into) {
    uint16_t ax = option;  // 29h, AL the option: AL the result; SI past the name
    uint32_t si = offset_of(text), di = offset_of(into);
    asm volatile("movb $0x29, %%ah\n\tint $0x21" : "+a"(ax), "+S"(si), "+D"(di)::"memory");
    return reinterpret_cast<const char*>(si & 0xFFFF);
}

FarPtr environment_pointer(uint16_t offset) {
    return uint32_t{*reinterpret_cast<uint16_t*>(psp + 0x2C)} << 16 | offset;
}

FarPtr program_pointer(const char* text) { return uint32_t{code_segment()} << 16 | offset_of(text); }

Result exec(FarPtr path, const ExecParameters& parameters) {
    AFTER_START static ExecBlock block;
    uint32_t segment = uint32_t{code_segment()} << 16;
    block = {0, segment | offset_of(parameters.tail), segment | offset_of(&parameters.fcbs[0]),
             segment | offset_of(&parameters.fcbs[1])};
    uint32_t r = dos_exec(path, &block);
    return {(r >> 16) != 0, static_cast<uint16_t>(r)};
}

bool break_checking() {
    uint16_t ax, dx;  // 3300h: DL the setting
    asm volatile("movw $0x3300, %%ax\n\tint $0x21" : "=a"(ax), "=d"(dx));
    return (dx & 0xFF) != 0;
}

void set_break_checking(bool on) { int21_dx<0x3301>(on); }

FarPtr vector(uint8_t number) {
    uint16_t ax = number, bx, es;  // 35h, AL the number: ES:BX the vector
    asm volatile("movb $0x35, %%ah\n\tpushw %%es\n\tint $0x21\n\tmovw %%es, %1\n\tpopw %%es"
                 : "+a"(ax), "=r"(es), "=b"(bx));
    return uint32_t{es} << 16 | bx;
}

void set_vector(uint8_t number, FarPtr handler) {
    uint16_t ax = number;  // 25h, AL the number: DS:DX the handler
    asm volatile("movb $0x25, %%ah\n\tpushw %%ds\n\tmovw %1, %%ds\n\tint $0x21\n\tpopw %%ds"
                 : "+a"(ax)
                 : "r"(static_cast<uint16_t>(handler >> 16)), "d"(static_cast<uint16_t>(handler))
                 : "memory");
}

FarPtr own_handler(uint8_t number) {
    void (*handler)() = number == 0x23 ? break_handler : number == 0x24 ? critical_handler : fault_handler;
    return uint32_t{code_segment()} << 16 | offset_of(reinterpret_cast<const void*>(handler));
}

void disk_reset() { int21<0x0D00>(); }

void end_program(uint8_t status) {
    asm volatile("movb $0x4C, %%ah\n\tint $0x21" ::"a"(status));
    __builtin_unreachable();
}

uint16_t take_critical_error() {
    uint16_t taken = critical_error;
    critical_error = no_critical_error;
    return taken;
}

uint16_t critical_extended_error() { return critical_extended; }

}  // namespace dos
