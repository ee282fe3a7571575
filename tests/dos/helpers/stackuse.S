# STACKUSE LOG BOTTOM TOP PROGRAM [TAIL]: runs PROGRAM, a .COM that clears its stack, offsets
# BOTTOM to TOP (hex), when it starts; as it ends (4Ch from its own code segment), finds the lowest
# byte of that stack that is no longer zero, and writes to LOG "DDDD" CR LF: how far below TOP it
# lies, in hex (0000 when none is). Ends with PROGRAM's return code; 254 when it cannot start it.

    .code16
    .text
    .globl main
main:
    movw $log_path, %di
    call next_word
    jc give_up
    call next_hex
    movw %ax, bottom
    call next_hex
    movw %ax, top
    movw $dos, %dx
    movw $old_dos, %di
    call run_with_dos_entry_kept
    pushf
    pushw %ax
    movw $text, %di             # the depth in hex, CR LF
    movw depth, %ax
    movb $4, %cl
    movw $4, %bx
1:  rolw %cl, %ax               # the top digit first
    pushw %ax
    andb $0x0F, %al
    addb $0x30, %al
    cmpb $0x39, %al
    jbe 2f
    addb $7, %al
2:  stosb
    popw %ax
    decw %bx
    jnz 1b
    movw $0x0A0D, (%di)
    movw $log_path, %dx
    movw $text, %si
    movw $6, %cx
    call save_file
    popw %ax
    popf
    jmp end_with_code

# run_with_dos_entry_kept: runs the program at the rest of the tail with int 21h on our entry at
# DX meanwhile; AX and carry as run_program gives them.
run_with_dos_entry_kept:
    pushw %di
    call read_program
    popw %di
    jmp run_dos_hooked

# The DOS entry: the program's end (4Ch from the first segment other than ours that calls, before
# any interpreter it starts) is where its stack is read; every call is passed on as it came.
dos:
    call from_program
    jne 9f
    cmpb $0x4C, %ah
    jne 9f
    pushw %bp
    movw %sp, %bp
    pushw %ax
    pushw %cx
    pushw %si
    pushw %ds
    movw 4(%bp), %ds            # the caller's CS, above BP and its IP: the program's segment
    movw %cs:bottom, %si
    movw %cs:top, %cx
    subw %si, %cx
    xorw %ax, %ax               # no byte changed: depth 0
    jcxz 2f
1:  cmpb $0, (%si)
    jne 3f
    incw %si
    loop 1b
    jmp 2f
3:  movw %cs:top, %ax
    subw %si, %ax
2:  movw %ax, %cs:depth
    popw %ds
    popw %si
    popw %cx
    popw %ax
    popw %bp
9:  ljmp *%cs:old_dos

    .bss
log_path:
    .skip 128
bottom:
    .skip 2
top:
    .skip 2
depth:
    .skip 2
text:
    .skip 8
    .balign 2
old_dos:
    .skip 5
