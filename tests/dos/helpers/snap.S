# SNAP AH FILE PROGRAM [TAIL]: runs PROGRAM with TAIL and, at PROGRAM's first int 21h call with
# AH (in hex), notes what the machine is like at that moment: the caller's code segment, the
# interrupt vectors 00h, 04h, 23h and 24h, the cursor shape and position of page 0 in the BIOS
# data, and Ctrl-Break checking. Once PROGRAM has ended it writes them to FILE: "SN", the
# segment, each vector as offset and segment, the shape (end line, start line), the position
# (column, row), the checking byte (nothing when no such call came). Ends with PROGRAM's
# return code; 254 when PROGRAM cannot start.

    .code16
    .text
    .globl main
main:
    call skip_blanks
    call parse_hex
    movb %al, wanted
    movw $file, %di
    call next_word
    jc give_up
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
    cmpb $0, taken
    je 1f
    movb $0x3C, %ah             # AH=3Ch create FILE
    xorw %cx, %cx
    movw $file, %dx
    int $0x21
    jc 1f
    movw %ax, %bx
    movb $0x40, %ah             # AH=40h write the record
    movw $record_size, %cx
    movw $record, %dx
    int $0x21
    movb $0x3E, %ah             # AH=3Eh close
    int $0x21
1:  popw %ax
    popf
    jmp end_with_code

# The DOS entry: the first call with the wanted AH is noted, every call goes on to DOS.
dos:
    cmpb %cs:wanted, %ah
    jne 1f
    cmpb $0, %cs:taken
    jne 1f
    movb $1, %cs:taken
    pushw %ax
    pushw %cx
    pushw %si
    pushw %di
    pushw %bp
    pushw %ds
    pushw %es
    cld                         # DOS's return puts the caller's flags back
    movw %sp, %bp
    movw 16(%bp), %ax           # the caller's CS, above its IP in the interrupt frame
    pushw %cs
    popw %es
    movw %ax, %es:record+2
    xorw %ax, %ax
    movw %ax, %ds
    movw $record+4, %di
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
    movw $0x40, %ax             # BIOS data: cursor of page 0 at 50h, shape at 60h
    movw %ax, %ds
    movw 0x60, %ax
    movw %ax, %es:record+20
    movw 0x50, %ax
    movw %ax, %es:record+22
    pushw %dx
    movw $0x3300, %ax           # AX=3300h: DL the Ctrl-Break checking, from DOS itself
    pushf
    lcall *%cs:old_dos
    movb %dl, %es:record+24
    popw %dx
    popw %es
    popw %ds
    popw %bp
    popw %di
    popw %si
    popw %cx
    popw %ax
1:  ljmp *%cs:old_dos

    .data
record:
    .ascii "SN"
    .skip 23
    .set record_size, . - record

    .bss
wanted:
    .skip 1
taken:
    .skip 1
    .balign 2
old_dos:
    .skip 4
file:
    .skip 128
path:
    .skip 128
tail:
    .skip 130
