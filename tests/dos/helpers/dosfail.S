# DOSFAIL AH CODE SKIP COUNT PROGRAM [TAIL]: runs PROGRAM with TAIL, lets its first SKIP int 21h
# calls with AH (in hex) through and refuses the COUNT after them: each returns at once with
# carry set and AX=CODE (decimal), as DOS refuses a service, so that a test meets the errors
# DOSBox never gives. Ends with PROGRAM's return code; 254 when PROGRAM cannot start.

    .code16
    .text
    .globl main
main:
    call next_hex
    movb %al, wanted
    call next_number
    movw %ax, code
    call next_number
    movw %ax, skip
    call next_number
    movw %ax, left
    movw $dos, %dx
    movw $old_dos, %di
    jmp run_with_dos_entry

# The DOS entry: a call to refuse gets carry and the code; every other goes on to DOS.
dos:
    cmpb %cs:wanted, %ah
    jne 1f
    cmpw $0, %cs:skip
    je 2f
    decw %cs:skip
    jmp 1f
2:  cmpw $0, %cs:left
    je 1f
    decw %cs:left
    pushw %bp
    movw %sp, %bp
    orb $1, 6(%bp)              # carry in the caller's flags, above BP, IP and CS
    popw %bp
    movw %cs:code, %ax
    iret
1:  ljmp *%cs:old_dos

    .bss
wanted:
    .skip 1
    .balign 2
code:
    .skip 2
skip:
    .skip 2
left:
    .skip 2
old_dos:                        # the hook of int 21h (hook_vector)
    .skip 5
