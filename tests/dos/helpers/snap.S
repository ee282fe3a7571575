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
    call next_hex
    movb %al, wanted
    movw $file, %di
    call next_word
    jc give_up
    call read_program
    movw $dos, %dx
    movw $old_dos, %di
    call run_dos_hooked
    pushf
    pushw %ax
    cmpb $0, taken
    je 1f
    movw $file, %dx             # the record to FILE
    movw $record_size, %cx
    movw $record, %si
    call save_file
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
    movw $record+4, %di
    call copy_vectors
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
old_dos:                        # the hook of int 21h (hook_vector)
    .skip 5
file:
    .skip 128
