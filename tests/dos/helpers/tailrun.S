# TAILRUN FILE PROGRAM: runs PROGRAM with the bytes of FILE, at most 127 and unchanged, as its
# command tail (a CR after them when there is room), so that a tail can hold what no batch line
# passes: control bytes, redirection signs, trailing blanks. Ends with PROGRAM's return code;
# 254 when FILE cannot be read or PROGRAM cannot be started.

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
    movb $0x3F, %ah             # AH=3Fh read at most 127 bytes after the count byte
    movw $127, %cx
    movw $tail+1, %dx
    int $0x21
    jc fail
    movb %al, tail              # the count: every byte read
    movw %ax, %di
    movb $0x3E, %ah
    int $0x21
    cmpw $127, %di              # a CR after the bytes when the tail has room for it
    jae 1f
    movb $0x0D, tail+1(%di)
1:
    movw $path, %di
    call next_word
    jc fail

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
