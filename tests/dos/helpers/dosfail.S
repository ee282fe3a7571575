# DOSFAIL AH CODE SKIP COUNT PROGRAM [TAIL]: runs PROGRAM with TAIL, lets its first SKIP int 21h
# calls with AH (in hex) through and refuses the COUNT after them: each returns at once with
# carry set and AX=CODE (decimal), as DOS refuses a service, so that a test meets the errors
# DOSBox never gives. Ends with PROGRAM's return code; 254 when PROGRAM cannot start.

    .code16
    .text
    .globl main
main:
    call skip_blanks
    call parse_hex
    movb %al, wanted
    call next_number
    movw %ax, code
    call next_number
    movw %ax, skip
    call next_number
    movw %ax, left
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
old_dos:
    .skip 4
path:
    .skip 128
tail:
    .skip 130
