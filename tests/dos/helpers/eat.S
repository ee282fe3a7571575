# EAT PARAGRAPHS PROGRAM [TAIL]: takes all free memory but PARAGRAPHS paragraphs (the largest
# block that is left, before DOS copies the environment for the program), runs PROGRAM with
# TAIL, and ends with its return code; 254 when PROGRAM cannot be started.

    .code16
    .text
    .globl main
main:
    movw $0x81, %si
    call skip_blanks
    call parse_dec
    movw %ax, keep
    movw $path, %di
    call next_word
    jc fail
    movw $tail, %di
    call child_tail

    movb $0x48, %ah             # AH=48h with BX=FFFFh: BX the largest free block
    movw $0xFFFF, %bx
    int $0x21
    subw keep, %bx              # take all but PARAGRAPHS and the next block's header
    jbe 1f
    decw %bx
    jz 1f
    movb $0x48, %ah
    int $0x21
1:
    movw %cs, tail_segment
    movw %cs, fcb1_segment
    movw %cs, fcb2_segment
    movw $path, %dx
    movw $parameters, %bx
    call run_program
    jc fail
    movb $0x4C, %ah
    int $0x21
fail:
    movw $0x4CFE, %ax
    int $0x21

    .data
parameters:                     # load and execute: environment, tail, two FCBs
    .word 0
    .word tail
tail_segment:
    .word 0
    .word 0x5C
fcb1_segment:
    .word 0
    .word 0x6C
fcb2_segment:
    .word 0

    .bss
keep:
    .skip 2
path:
    .skip 128
tail:
    .skip 130
