# KEYFEED TICKS:KEY[,TICKS:KEY...] PROGRAM [TAIL]: runs PROGRAM with TAIL and, TICKS timer ticks
# after the start, puts the key word KEY (hexadecimal: scan code, character) into the BIOS
# keyboard buffer; keys for tick 0 are there before PROGRAM starts. It ends once PROGRAM has
# ended and every key has gone in, with PROGRAM's return code; 254 when PROGRAM cannot start.

    .code16
    .text
    .globl main
main:
    movw $0x81, %si
    call skip_blanks
    movw $keys, %di
1:  call parse_dec              # one entry: ticks, colon, key word
    movw %ax, (%di)
    cmpb $0x3A, (%si)
    jne fail
    incw %si
    call parse_hex
    movw %ax, 2(%di)
    addw $4, %di
    cmpw $keys_end, %di
    jae fail
    cmpb $0x2C, (%si)           # a comma: another entry follows
    jne 2f
    incw %si
    jmp 1b
2:  movw %di, last_key
    movw $path, %di
    call next_word
    jc fail
    movw $tail, %di
    call child_tail

    movw $0x351C, %ax           # AX=351Ch: ES:BX the timer tick vector
    int $0x21
    movw %bx, old_vector
    movw %es, old_vector+2
    pushw %ds
    popw %es
    cli
    call feed_due_keys          # the keys for tick 0
    sti
    movw $0x251C, %ax           # AX=251Ch: the vector to DS:DX
    movw $tick, %dx
    int $0x21

    movw %cs, tail_segment
    movw %cs, fcb1_segment
    movw %cs, fcb2_segment
    movw $path, %dx
    movw $parameters, %bx
    call run_program
    pushf
    pushw %ax
1:  sti                         # every key goes in, also those due after PROGRAM has ended
    hlt
    movw next_key, %si
    cmpw last_key, %si
    jb 1b
    pushw %ds
    movw $0x251C, %ax
    lds old_vector, %dx
    int $0x21
    popw %ds
    popw %ax
    popf
    jc fail
    movb $0x4C, %ah
    int $0x21
fail:
    movw $0x4CFE, %ax
    int $0x21

# The timer tick: count it, feed the keys that are due, go on to the previous handler.
tick:
    pushw %ax
    pushw %bx
    pushw %si
    pushw %ds
    movw %cs, %ax
    movw %ax, %ds
    incw ticks
    call feed_due_keys
    popw %ds
    popw %si
    popw %bx
    popw %ax
    ljmp *%cs:old_vector

# feed_due_keys: puts every key whose tick has come into the BIOS buffer (DS = this segment).
feed_due_keys:
1:  movw next_key, %si
    cmpw last_key, %si
    jae 3f
    movw ticks, %ax
    cmpw (%si), %ax
    jb 3f
    movw 2(%si), %ax
    addw $4, next_key
    pushw %ds
    movw $0x40, %bx             # BIOS data: head at 1Ah, tail at 1Ch, bounds at 80h and 82h
    movw %bx, %ds
    movw 0x1C, %bx
    movw %bx, %si
    addw $2, %si
    cmpw 0x82, %si
    jb 2f
    movw 0x80, %si
2:  cmpw 0x1A, %si              # full: the key is lost, as a typed one would be
    je 4f
    movw %ax, (%bx)
    movw %si, 0x1C
4:  popw %ds
    jmp 1b
3:  ret

    .data
next_key:
    .word keys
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
ticks:
    .skip 2
last_key:
    .skip 2
old_vector:
    .skip 4
keys:
    .skip 64
keys_end:
path:
    .skip 128
tail:
    .skip 130
