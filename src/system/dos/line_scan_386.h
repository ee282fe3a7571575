// The listing's fast path in 386 code, taking four bytes a turn: the contract is take_lines's
// (system/line_scan.h). Plain 386 code, so that the host build runs it too on an x86 host.
#pragma once
#include <stdint.h>

namespace line_scan {

// A turn tests four bytes: bit 7 of (four - 1B1B1B1Bh) is set in the first byte up to 1Ah, maybe
// in later ones by its borrow, and in any byte of 9Bh and above before it; such a byte is
// ordinary, and the scan goes on after it. Bytes are read with lodsl, DF clear by the ABI.
// esi: stop, the next four bytes; eax: the turn's marks, then the first marked byte's index.
inline void take_lines_386(const uint8_t*& stop, const uint8_t*& at, uint32_t& left) {
    uintptr_t marks;
    asm volatile(
        "1:\n\t"
        "lodsl\n\t"
        "subl $0x1b1b1b1b, %k[marks]\n\t"
        "andl $0x80808080, %k[marks]\n\t"
        "jz 1b\n\t"
        "bsfl %k[marks], %k[marks]\n\t"
        "shrl $3, %k[marks]\n\t"                   // 0-3: the byte's place in the four
        "cmpw $0x0a0d, -4(%[stop],%[marks])\n\t"  // CR LF, low byte first
        "jne 2f\n\t"
        "lea -2(%[stop],%[marks]), %[stop]\n\t"    // a line taken: the next begins past its LF
        "mov %[stop], %[at]\n\t"
        "decl %k[left]\n\t"
        "jnz 1b\n\t"
        "jmp 3f\n"
        "2:\n\t"
        "lea -4(%[stop],%[marks]), %[stop]\n\t"
        "cmpb $0x1a, (%[stop])\n\t"
        "jbe 3f\n\t"
        "inc %[stop]\n\t"                          // 9Bh and above: ordinary
        "jmp 1b\n"
        "3:"
        : [stop] "+S"(stop), [at] "+r"(at), [left] "+r"(left), [marks] "=&a"(marks)
        :
        : "cc", "memory");
}

}  // namespace line_scan
