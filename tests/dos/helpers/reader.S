# READER FILE: reads FILE through one 512-byte buffer until DOS gives no more bytes, and does
# nothing else: the bare reads a pass over the listing cannot do without. Ends with 0; 254 when
# FILE cannot be opened or read.

    .code16
    .text
    .globl main
main:
    movw $path, %di
    call open_tail_file
    jc give_up
1:  movb $0x3F, %ah             # AH=3Fh read CX bytes to DS:DX: AX bytes read
    movw $buffer_size, %cx
    movw $buffer, %dx
    int $0x21
    jc give_up
    testw %ax, %ax
    jnz 1b
    movb $0x3E, %ah             # AH=3Eh close
    int $0x21
    movw $0x4C00, %ax
    int $0x21

    .set buffer_size, 512
    .bss
path:
    .skip 128
buffer:
    .skip buffer_size
