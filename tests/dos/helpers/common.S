# Routines the test helper programs share: start-up, words and numbers of the command tail,
# files, the environment, and running another program and ending as it ended.

    .code16

# Start-up: the memory block resized to the image, so that a program run from here gets the
# rest; then the stack inside the image, .bss cleared, and main, which ends the program and
# starts with SI on the command tail, where every helper's arguments begin. A
# block too small for the image ends the helper at once with status 252, before it writes
# anything past the block (DOSBox loads a .COM into any block that holds its file).
    .section .start, "ax"
    .globl _start
_start:
    cld
    movw %cs, %ax               # the block's size as DOS gave it, from its header below the PSP
    decw %ax
    movw %ax, %es
    movw %es:3, %dx
    pushw %cs
    popw %es
    cmpw $image_paragraphs, %dx
    jb 1f
    movb $0x4A, %ah             # AH=4Ah resize block ES=PSP to BX paragraphs
    movw $image_paragraphs, %bx
    int $0x21
    jnc 2f
1:  movw $0x4CFC, %ax
    int $0x21
2:  movw $stack_top, %sp
    movw $bss_start, %di
    movw $bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    movw %dx, block_given
    movw $0x81, %si
    jmp main

    .text

# skip_blanks: SI moves past blanks and tabs.
    .globl skip_blanks
skip_blanks:
    cmpb $0x20, (%si)
    je 1f
    cmpb $0x09, (%si)
    jne 2f
1:  incw %si
    jmp skip_blanks
2:  ret

# next_word: copies the next word of the command tail at SI to DI as an ASCIIZ text, SI stops
# after it; carry set when no word is left.
    .globl next_word
next_word:
    call skip_blanks
    cmpb $0x0D, (%si)
    je 3f
1:  movb (%si), %al
    cmpb $0x20, %al             # blank, tab, CR end a word
    jbe 2f
    movb %al, (%di)
    incw %si
    incw %di
    jmp 1b
2:  movb $0, (%di)
    clc
    ret
3:  stc
    ret

# next_number: the next decimal number of the command tail at SI to AX, as parse_dec reads it.
    .globl next_number
next_number:
    call skip_blanks
    jmp parse_dec

# parse_dec: decimal digits at SI to AX; SI stops at the first other byte. BX, CX, DX clobbered.
    .globl parse_dec
parse_dec:
    xorw %ax, %ax
1:  movb (%si), %bl
    subb $0x30, %bl
    cmpb $9, %bl
    ja 2f
    movw $10, %cx
    mulw %cx
    xorb %bh, %bh
    addw %bx, %ax
    incw %si
    jmp 1b
2:  ret

# parse_hex: hexadecimal digits at SI to AX; SI stops at the first other byte. BX clobbered.
    .globl parse_hex
parse_hex:
    xorw %ax, %ax
1:  movb (%si), %bl
    subb $0x30, %bl
    cmpb $9, %bl
    jbe 2f
    movb (%si), %bl
    orb $0x20, %bl              # lower case
    subb $0x57, %bl             # 'a' becomes 10
    cmpb $10, %bl
    jb 3f
    cmpb $15, %bl
    ja 3f
2:  shlw $4, %ax
    orb %bl, %al
    incw %si
    jmp 1b
3:  ret

# env_find: looks for the entry that starts with the ASCIIZ text at SI ("NAME=") in the
# environment block; found: ES:DI on its value, carry clear; not found: carry set.
    .globl env_find
env_find:
    movw 0x2C, %es              # PSP:2Ch environment segment
    xorw %di, %di
1:  cmpb $0, %es:(%di)          # an empty entry ends the block
    je 6f
    pushw %si
    pushw %di
2:  lodsb
    testb %al, %al
    jz 5f
    cmpb %es:(%di), %al
    jne 3f
    incw %di
    jmp 2b
3:  popw %di
    popw %si
4:  cmpb $0, %es:(%di)          # on to the next entry
    je 7f
    incw %di
    jmp 4b
7:  incw %di
    jmp 1b
5:  popw %si                    # drop the entry start, keep DI on the value
    popw %si
    clc
    ret
6:  stc
    ret

# env_copy: copies the value of the entry named by SI ("NAME=") to DI as ASCIIZ, at most CX
# bytes with its zero; carry set (and nothing copied) when there is no such entry.
    .globl env_copy
env_copy:
    pushw %di
    call env_find
    popw %si                    # SI: destination
    jc 2f
1:  movb %es:(%di), %al
    movb %al, (%si)
    incw %si
    incw %di
    testb %al, %al
    loopnz 1b
    movb $0, -1(%si)
    pushw %ds
    popw %es
    clc
    ret
2:  pushw %ds
    popw %es
    ret

# open_append: opens the file named at DX for writing at its end, creating it if needed;
# BX the handle, carry set on failure.
    .globl open_append
open_append:
    pushw %dx
    movw $0x3D01, %ax           # AH=3Dh open, AL=1 write only
    int $0x21
    popw %dx
    jnc 1f
    movb $0x3C, %ah             # AH=3Ch create, CX=0 ordinary file
    xorw %cx, %cx
    int $0x21
    jc 2f
1:  movw %ax, %bx
    movw $0x4202, %ax           # AX=4202h move the file pointer to the end
    xorw %cx, %cx
    xorw %dx, %dx
    int $0x21
    clc
2:  ret

# read_tail_file: reads at most CX bytes to DX from the file named by the next word of the tail
# at SI, the name copied to DI; AX the bytes read; carry set when there is no word or the file
# cannot be opened or read.
    .globl read_tail_file
read_tail_file:
    pushw %di
    call next_word
    popw %di
    jc 1f
    pushw %dx
    movw $0x3D00, %ax           # AX=3D00h open for reading
    movw %di, %dx
    int $0x21
    popw %dx
    jc 1f
    movw %ax, %bx
    movb $0x3F, %ah             # AH=3Fh read
    int $0x21
    jc 1f
    pushw %ax
    movb $0x3E, %ah             # AH=3Eh close
    int $0x21
    popw %ax
    clc
1:  ret

# run_program: runs the program named at DX with the command tail at BX (both in this segment),
# the environment block at segment AX (0: a copy of ours) and the two FCBs of our PSP.
# AX: the program's return code, carry clear; or the DOS error, carry set.
    .globl run_program
run_program:
    movw %ax, exec_block+0
    movw %bx, exec_block+2
    movw %cs, exec_block+4      # the segments are ours, known only once we are loaded
    movw %cs, exec_block+8
    movw %cs, exec_block+12
    movw $exec_block, %bx
    movw %sp, saved_sp
    pushw %ds
    popw %es
    movw $0x4B00, %ax           # AX=4B00h load and execute ES:BX, the program at DS:DX
    int $0x21
    movw %cs, %bx               # DOS 2 keeps no register but CS:IP
    cli
    movw %bx, %ss
    movw %cs:saved_sp, %sp
    sti
    movw %bx, %ds
    movw %bx, %es
    jc 1f
    movb $0x4D, %ah             # AH=4Dh return code of the child in AL
    int $0x21
    xorb %ah, %ah
    clc
1:  ret

# child_tail: builds at DI a command tail (count, bytes, CR) from the rest of the tail at SI.
    .globl child_tail
child_tail:
    pushw %di
    incw %di
    xorw %cx, %cx
1:  lodsb
    cmpb $0x0D, %al
    je 2f
    stosb
    incw %cx
    jmp 1b
2:  stosb
    popw %di
    movb %cl, (%di)
    ret

# end_with_code: ends the helper with the return code in AL of the program it ran, or, with
# carry set (it could not be started), gives up.
# give_up: ends the helper with 254, what every helper that runs a program ends with when it
# cannot start it.
    .globl end_with_code, give_up
end_with_code:
    jc give_up
    movb $0x4C, %ah
    int $0x21
give_up:
    movw $0x4CFE, %ax
    int $0x21

    .data
exec_block:                     # load and execute: environment, tail, FCB 1, FCB 2 (offset, segment)
    .word 0
    .word 0, 0
    .word 0x5C, 0
    .word 0x6C, 0

    .bss
    .globl block_given
block_given:
    .skip 2
saved_sp:
    .skip 2
