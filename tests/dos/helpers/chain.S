# CHAIN FILE: writes DOS's chain of memory blocks, from the first to the one marked Z (or the
# first whose header is neither M nor Z), to FILE: 16 bytes a block, in this order the
# segment of its header, the header's type byte, a zero, the owner, the size in paragraphs,
# and a double word: how many of its bytes differ from the guard byte 0A5h, which PROBE (T)
# fills its resident environment with. At most 64 blocks.

    .code16
    .set pattern, 0xA5
    .set most_blocks, 64
    .text
    .globl main
main:
    movw $file_name, %di
    call next_word
    jc give_up
    movb $0x52, %ah             # AH=52h: ES:BX the list of lists, the first header at BX-2
    int $0x21
    movw %es:-2(%bx), %ax
    movw $records, %di
1:  movw %ax, %es               # ES: the header
    movw %ax, (%di)
    movb %es:0, %dl
    movb %dl, 2(%di)
    movw %es:1, %cx
    movw %cx, 4(%di)
    movw %es:3, %cx
    movw %cx, 6(%di)
    call count_unguarded
    movw %bx, 8(%di)
    movw %dx, 10(%di)
    addw $16, %di
    cmpb $0x4D, %es:0           # M: another block follows
    jne 2f
    cmpw $records + 16 * most_blocks, %di
    je 2f
    movw %es, %ax
    addw %es:3, %ax
    incw %ax
    jmp 1b
2:  pushw %ds
    popw %es
    movw %di, %cx
    subw $records, %cx
    movw $records, %si
    movw $file_name, %dx
    call save_file
    movw $0x4C00, %ax
    int $0x21

# count_unguarded: DX:BX the bytes of the CX paragraphs after the header at AX that are not
# the guard byte. CX, SI clobbered; ES is the header's segment again at the end.
count_unguarded:
    xorw %bx, %bx
    xorw %dx, %dx
    pushw %ax
1:  jcxz 4f
    incw %ax
    movw %ax, %es
    pushw %cx
    xorw %si, %si
    movw $16, %cx
2:  cmpb $pattern, %es:(%si)
    je 3f
    addw $1, %bx
    adcw $0, %dx
3:  incw %si
    loop 2b
    popw %cx
    decw %cx
    jmp 1b
4:  popw %ax
    movw %ax, %es
    ret

    .bss
file_name:
    .skip 64
records:
    .skip 16 * most_blocks
