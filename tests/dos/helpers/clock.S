# CLOCK HOURS MINUTES SECONDS HUNDREDTHS PROGRAM [TAIL]: runs PROGRAM with TAIL while int 21h
# AH=2Ch (get the time of day) answers that time, so that a program seeded from the clock draws
# what a test expects. Ends with PROGRAM's return code; 254 when PROGRAM cannot start.

    .code16
    .text
    .globl main
main:
    call next_number
    movb %al, time+3            # CH hours
    call next_number
    movb %al, time+2            # CL minutes
    call next_number
    movb %al, time+1            # DH seconds
    call next_number
    movb %al, time+0            # DL hundredths
    movw $path, %di
    call next_word
    jc give_up
    movw $tail, %di
    call child_tail

    movw $0x3521, %ax           # AX=3521h: ES:BX the DOS vector
    int $0x21
    movw %bx, old_dos
    movw %es, old_dos+2
    pushw %ds
    popw %es
    movw $0x2521, %ax           # AX=2521h: the vector to DS:DX
    movw $dos, %dx
    int $0x21

    xorw %ax, %ax               # a copy of our environment
    movw $path, %dx
    movw $tail, %bx
    call run_program
    pushf
    pushw %ax
    pushw %ds
    movw $0x2521, %ax
    lds old_dos, %dx
    int $0x21
    popw %ds
    popw %ax
    popf
    jmp end_with_code

# The DOS entry: the time of day is ours, everything else goes on to DOS.
dos:
    cmpb $0x2C, %ah
    je 1f
    ljmp *%cs:old_dos
1:  movw %cs:time+2, %cx
    movw %cs:time+0, %dx
    iret

    .bss
time:
    .skip 4
old_dos:
    .skip 4
path:
    .skip 128
tail:
    .skip 130
