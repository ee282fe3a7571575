# WIPEEXEC PROGRAM [TAIL]: runs PROGRAM with TAIL under a DOS whose load and execute call, when
# PROGRAM makes it, comes back as DOS 2's does: CS:IP and the flags as they belong (the carry as
# DOS gave it, AX its result), every other register changed, the high words of the 32-bit ones
# too, and SS:SP on a stack of ours. Ends with PROGRAM's return code; 254 when it cannot start.

    .code16
    .text
    .globl main
main:
    movw $dos, %dx
    movw $old_dos, %di
    jmp run_with_dos_entry

# The DOS entry: PROGRAM's 4B00h goes to DOS, and comes back wiped; every other call goes on.
dos:
    cmpw $0x4B00, %ax
    jne 1f
    call from_program
    je 2f
1:  ljmp *%cs:old_dos
2:  pushf
    lcall *%cs:old_dos
    movw %ax, %cs:result
    pushf
    popw %cs:result_flags
    movw %sp, %bp               # the caller's IP, CS and flags, onto our stack
    movw (%bp), %ax
    movw %ax, %cs:wipe_frame
    movw 2(%bp), %ax
    movw %ax, %cs:wipe_frame+2
    movw 4(%bp), %ax
    andw $0xFFFE, %ax
    movw %cs:result_flags, %bx
    andw $1, %bx
    orw %bx, %ax
    movw %ax, %cs:wipe_frame+4
    movw %cs, %ax
    movw %ax, %ss               # interrupts stay off until the next instruction
    movl $0xA5A50000 + wipe_frame, %esp
    movl $0x5A5A1111, %ebx
    movl $0x5A5A2222, %ecx
    movl $0x5A5A3333, %edx
    movl $0x5A5A4444, %esi
    movl $0x5A5A5555, %edi
    movl $0x5A5A6666, %ebp
    movw $0xFFF0, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %cs:result, %ax
    iret

    .bss
    .balign 2
result:
    .skip 2
result_flags:
    .skip 2
    .skip 256                   # room for the interrupts met before the caller takes its stack
wipe_frame:                     # IP, CS, flags for the IRET
    .skip 6
old_dos:                        # the hook of int 21h (hook_vector)
    .skip 5
