# Routines the test helper programs share: start-up, words and numbers of the command tail,
# files, the environment, the vectors a test looks at, giving up. Running another program is
# in run.S.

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
    # The stack moves into the image first: DOS's lies at the top of the block, on the paragraph
    # where a shrink writes the header of the free block it leaves, and the kernel keeps the
    # caller's registers there during the call.
    movw $stack_top, %sp
    movb $0x4A, %ah             # AH=4Ah resize block ES=PSP to BX paragraphs
    movw $image_paragraphs, %bx
    int $0x21
    jnc 2f
1:  movw $0x4CFC, %ax
    int $0x21
2:  movw $bss_start, %di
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

# next_hex: the next hexadecimal number of the command tail at SI to AX, as parse_hex reads it.
    .globl next_hex
next_hex:
    call skip_blanks
    jmp parse_hex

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
    movw %ax, %bx
    jnc 1f
    call create_file
    jc 2f
1:  movw $0x4202, %ax           # AX=4202h move the file pointer to the end
    xorw %cx, %cx
    xorw %dx, %dx
    int $0x21
    clc
2:  ret

# read_tail_file: reads at most CX bytes to DX from the file named by the next word of the tail
# at SI, the name copied to DI; AX the bytes read; carry set when there is no word or the file
# cannot be opened or read. BX clobbered.
# read_file: the same for the file named at DI.
    .globl read_tail_file, read_file
read_tail_file:
    call open_tail_file
    jmp 1f
read_file:
    call open_file
1:  jc 2f
    movb $0x3F, %ah             # AH=3Fh read
    int $0x21
    jc 2f
    pushw %ax
    movb $0x3E, %ah             # AH=3Eh close
    int $0x21
    popw %ax
    clc
2:  ret

# open_tail_file: opens for reading the file named by the next word of the tail at SI, the name
# copied to DI; BX the handle; carry set when there is no word or the file cannot be opened.
# open_file: the same for the file named at DI. AX clobbered.
    .globl open_tail_file, open_file
open_tail_file:
    pushw %di
    call next_word
    popw %di
    jc 1f
open_file:
    pushw %dx
    movw $0x3D00, %ax           # AX=3D00h open for reading
    movw %di, %dx
    int $0x21
    popw %dx
    movw %ax, %bx
1:  ret

# save_file: writes the CX bytes at SI to the file named at DX, made anew (one of that name
# loses what it held); carry set when it cannot be created. AX, BX, DX clobbered.
    .globl save_file, write_close
save_file:
    pushw %cx
    call create_file
    popw %cx
    jc 1f
    movw %si, %dx
# write_close: writes the CX bytes at DX to the file of handle BX, then closes it. AX clobbered.
write_close:
    movb $0x40, %ah             # AH=40h write
    int $0x21
    movb $0x3E, %ah             # AH=3Eh close
    int $0x21
1:  ret

# create_file: creates the file named at DX as an ordinary file, emptying one of that name; BX
# the handle, carry set when it cannot. AX, CX clobbered.
    .globl create_file
create_file:
    movb $0x3C, %ah             # AH=3Ch create, CX=0 ordinary file
    xorw %cx, %cx
    int $0x21
    movw %ax, %bx
    ret

# copy_vectors: the interrupt vectors 00h, 04h, 23h and 24h, offset and segment each, to ES:DI,
# which moves past them. AX, SI clobbered.
    .globl copy_vectors
copy_vectors:
    pushw %ds
    xorw %ax, %ax
    movw %ax, %ds
    movw $0x00 * 4, %si
    movsw
    movsw
    movw $0x04 * 4, %si
    movsw
    movsw
    movw $0x23 * 4, %si
    movsw
    movsw
    movw $0x24 * 4, %si
    movsw
    movsw
    popw %ds
    ret

# give_up: ends the helper with 254: the program it was to run cannot start, or an argument or
# file that it needs is missing.
    .globl give_up
give_up:
    movw $0x4CFE, %ax
    int $0x21

    .bss
    .globl block_given
block_given:
    .skip 2
