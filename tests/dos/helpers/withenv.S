# WITHENV NAME=VALUE PROGRAM [TAIL]: runs PROGRAM with TAIL and a copy of our environment in which
# NAME has VALUE (an entry of that name left out, the new one last), so that a variable such as
# COMSPEC changes for PROGRAM alone: SvarCOM reloads itself from COMSPEC after every program.
# Ends with PROGRAM's return code; 254 when it cannot be started or the block is full.

    .code16
    .text
    .globl main
main:
    movw $entry, %di
    call next_word
    jc 9f
    call read_program
    movw $entry, %bx            # BX: past the name and its "="
1:  cmpb $0x3D, (%bx)
    je 2f
    cmpb $0, (%bx)
    je 9f
    incw %bx
    jmp 1b
2:  incw %bx
    subw $entry, %bx            # BX: the length of "NAME="

    pushw %ds
    movw 0x2C, %ds              # DS:SI our environment, ES:DI the new block
    xorw %si, %si
    movw $environment, %di
    movw $environment_end - 1024, %dx   # room for the new entry and the end
3:  cmpb $0, (%si)              # an empty entry ends the block
    je 6f
    pushw %di
    pushw %si
    movw %bx, %cx               # the same name? then the entry is left out
    movw $entry, %di
    repe cmpsb %es:(%di), %ds:(%si)  # ES is our segment: the name
    popw %si
    popw %di
    je 5f
4:  cmpw %dx, %di
    jae 8f
    movsb                       # copy the entry with its zero
    cmpb $0, -1(%si)
    jne 4b
    jmp 3b
5:  lodsb                       # pass over the entry
    testb %al, %al
    jnz 5b
    jmp 3b
6:  popw %ds
    movw $entry, %si            # the new entry, its zero, the block's end
7:  lodsb
    stosb
    testb %al, %al
    jnz 7b
    stosb
    movw $environment, %ax
    jmp run_with_environment_at
8:  popw %ds
9:  jmp give_up

    .bss
entry:
    .skip 128
    .balign 16
environment:
    .skip 2048 + 1024
environment_end:
