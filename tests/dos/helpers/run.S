# Routines of the helpers that run another program (RUNNING_HELPERS in tests/dos/CMakeLists.txt,
# which link this file beside common.S): the program and its tail taken from the command tail,
# the load and execute call, interrupt vectors hooked while the program runs, and ending as the
# program ended.

    .code16
    .text

# run_with_dos_entry: all that a helper does once it has read its own arguments, when it only
# answers DOS calls its own way. The rest of the tail at SI is PROGRAM [TAIL]: runs it with
# int 21h on our entry at DX meanwhile (its hook at DI, as hook_vector keeps it) and ends as it
# ended.
    .globl run_with_dos_entry
run_with_dos_entry:
    pushw %di
    call read_program
    popw %di
    call run_dos_hooked
    jmp end_with_code

# read_program: the rest of the command tail at SI is PROGRAM [TAIL]: the name to program_path,
# the rest to program_tail as child_tail builds it, for run_child. Gives up when no word is
# left. AL, CX, DI clobbered.
    .globl read_program
read_program:
    movw $program_path, %di
    call next_word
    jc give_up
    movw $program_tail, %di

# child_tail: builds at DI a command tail (count, bytes, CR) from the rest of the tail at SI.
child_tail:
    pushw %di
    incw %di
    xorw %cx, %cx
1:  lodsb
    cmpb $0x0D, %al
    je 2f
    stosb
    incw %cx
    jmp 1b
2:  stosb
    popw %di
    movb %cl, (%di)
    ret

# run_hooked: runs the program as run_child does, with interrupt vector AL on our handler at DX
# meanwhile (hook_vector keeps the old one at DI), and puts the vector back. AX and carry as
# run_program gives them.
# run_dos_hooked: the same for int 21h, our DOS entry at DX.
    .globl run_hooked, run_dos_hooked
run_dos_hooked:
    movb $0x21, %al
run_hooked:
    call hook_vector
    pushw %di                   # run_program keeps no register but SS:SP
    call run_child
    popw %di
    jmp unhook_vector

# run_child: runs the program at program_path with the tail at program_tail (most often as
# read_program left them) and a copy of our environment; run_child_env: with the environment
# block at segment AX. AX and carry as run_program gives them.
    .globl run_child, run_child_env
run_child:
    xorw %ax, %ax
run_child_env:
    movw $program_path, %dx
    movw $program_tail, %bx

# run_program: runs the program named at DX with the command tail at BX (both in this segment),
# the environment block at segment AX (0: a copy of ours) and the two FCBs of our PSP.
# AX: the program's return code, carry clear; or the DOS error, carry set.
    .globl run_program
run_program:
    movw %ax, exec_block+0
    movw %bx, exec_block+2
    movw %cs, exec_block+4      # the segments are ours, known only once we are loaded
    movw %cs, exec_block+8
    movw %cs, exec_block+12
    movw $exec_block, %bx
    movw %sp, saved_sp
    pushw %ds
    popw %es
    movw $0x4B00, %ax           # AX=4B00h load and execute ES:BX, the program at DS:DX
    int $0x21
    movw %cs, %bx               # DOS 2 keeps no register but CS:IP
    cli
    movw %bx, %ss
    movw %cs:saved_sp, %sp
    sti
    movw %bx, %ds
    movw %bx, %es
    jc 1f
    movb $0x4D, %ah             # AH=4Dh return code of the child in AL
    int $0x21
    xorb %ah, %ah
    clc
1:  ret

# run_with_environment_at: runs the program as run_child does, with the environment block at
# offset AX of our segment (it starts on a paragraph), and ends as it ended.
    .globl run_with_environment_at
run_with_environment_at:
    shrw $4, %ax
    movw %cs, %bx
    addw %bx, %ax
    call run_child_env
    jmp end_with_code

# end_with_code: ends the helper with the return code in AL of the program it ran, or, with
# carry set (it could not be started), gives up.
    .globl end_with_code
end_with_code:
    jc give_up
    movb $0x4C, %ah
    int $0x21

# hook_vector: points interrupt vector AL at our handler at DX. The hook at DI, 5 bytes, keeps
# the vector it replaces (offset, segment: where the handler goes on with a far jump) and its
# number, for unhook_vector. AX, BX clobbered; ES set to DS.
    .globl hook_vector
hook_vector:
    movb %al, 4(%di)
    movb $0x35, %ah             # AH=35h: ES:BX vector AL
    int $0x21
    movw %bx, (%di)
    movw %es, 2(%di)
    pushw %ds
    popw %es
    movb 4(%di), %al
    movb $0x25, %ah             # AH=25h: vector AL to DS:DX
    int $0x21
    ret

# unhook_vector: puts back the vector that hook_vector kept in the hook at DI. Every register
# and flag kept, so that it can stand between run_program and end_with_code.
    .globl unhook_vector
unhook_vector:
    pushf
    pushw %ax
    pushw %dx
    pushw %ds
    movb 4(%di), %al
    movb $0x25, %ah
    lds (%di), %dx
    int $0x21
    popw %ds
    popw %dx
    popw %ax
    popf
    ret

# from_program: for an interrupt handler, called before the handler pushes anything: ZF set
# when the interrupted caller is the program. The program is the first caller from another segment than
# ours; calls from ourselves, or later from an interpreter it starts, are someone else's. Every
# register kept.
    .globl from_program
from_program:
    pushw %bp
    movw %sp, %bp
    pushw %ax
    movw 6(%bp), %ax            # the caller's CS, above our return address and its IP
    cmpw %cs:program_cs, %ax
    je 1f
    cmpw $0, %cs:program_cs     # someone else, once the program is known
    jne 1f
    movw %cs, %bp
    cmpw %bp, %ax
    je 2f
    movw %ax, %cs:program_cs    # the first caller from another segment
2:  cmpw %cs:program_cs, %ax    # ourselves: our segment is not the 0 still kept
1:  popw %ax
    popw %bp
    ret

    .data
exec_block:                     # load and execute: environment, tail, FCB 1, FCB 2 (offset, segment)
    .word 0
    .word 0, 0
    .word 0x5C, 0
    .word 0x6C, 0

    .bss
    .globl program_path, program_tail
program_path:
    .skip 128
program_tail:
    .skip 130
saved_sp:
    .skip 2
program_cs:
    .skip 2
