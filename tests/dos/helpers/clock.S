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
    movw $dos, %dx
    movw $old_dos, %di
    jmp run_with_dos_entry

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
old_dos:                        # the hook of int 21h (hook_vector)
    .skip 5
