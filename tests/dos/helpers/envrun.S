# ENVRUN FILE PROGRAM [TAIL]: runs PROGRAM with TAIL and, for its environment, the bytes of
# FILE (entries ended by a zero, then one more zero). Ends with PROGRAM's return code; 254
# when FILE cannot be read or PROGRAM cannot be started.

    .code16
    .text
    .globl main
main:
    movw $0x81, %si
    movw $path, %di
    call next_word
    jc fail
    movw $0x3D00, %ax           # AX=3D00h open FILE for reading
    movw $path, %dx
    int $0x21
    jc fail
    movw %ax, %bx
    movb $0x3F, %ah             # AH=3Fh read it whole into the block
    movw $environment_size, %cx
    movw $environment, %dx
    int $0x21
    jc fail
    movb $0x3E, %ah
    int $0x21

    movw $path, %di
    call next_word
    jc fail
    movw $tail, %di
    call child_tail

    movw $environment, %ax      # the block's segment: it starts on a paragraph
    shrw $4, %ax
    movw %cs, %bx
    addw %bx, %ax
    movw %ax, parameters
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
path:
    .skip 128
tail:
    .skip 130
    .balign 16
    .set environment_size, 1024
environment:
    .skip environment_size
