# KSTATE FILE: writes what a real kernel's own state is to FILE, 10 bytes, taken before FILE is
# opened: the memory-block chain walked from its first block (1 when every header is M or Z and
# it ends in Z; the blocks counted), the file-table entries in use and in all (every entry of
# every table, 3Bh bytes each, in use when its handle count is not 0), the busy flag and the
# critical-error flag before it (34h). Layout in tests/dos/kernel_state.py.

    .code16
    .text
    .globl main
main:
    movw $path, %di
    call next_word
    jc 9f

    movb $0x52, %ah             # AH=52h list of lists: ES:BX; the first block's segment at -2
    int $0x21
    pushw %es
    pushw %bx
    movw %es:-2(%bx), %ax
    xorw %cx, %cx               # blocks walked
1:  movw %ax, %es
    incw %cx
    movb %es:0, %dl
    cmpb $0x5A, %dl             # 'Z' ends the chain
    je 2f
    cmpb $0x4D, %dl             # 'M' goes on
    jne 3f
    addw %es:3, %ax             # next header: past this one and its block
    incw %ax
    cmpw $4096, %cx             # a chain that loops is broken too
    jb 1b
    jmp 3f
2:  movb $1, state+0
3:  movw %cx, state+1

    popw %bx
    popw %es
    les %es:4(%bx), %di         # LoL+4: the first file table; each: next (far), count, entries
    xorw %dx, %dx               # in use
    xorw %bp, %bp               # in all
4:  cmpw $0xFFFF, %di
    je 7f
    movw %es:4(%di), %cx
    addw %cx, %bp
    leaw 6(%di), %bx
    jcxz 6f
5:  cmpw $0, %es:(%bx)
    je 0f
    incw %dx
0:  addw $0x3B, %bx
    loop 5b
6:  les %es:(%di), %di
    cmpw $512, %bp              # a table that loops is counted no further
    jb 4b
7:  movw %dx, state+3
    movw %bp, state+5

    movb $0x34, %ah             # AH=34h: ES:BX the busy flag, the critical-error flag before it
    int $0x21
    movb %es:(%bx), %al
    movb %al, state+7
    movb %es:-1(%bx), %al
    movb %al, state+8
    pushw %ds
    popw %es

    movw $path, %dx
    movw $state, %si
    movw $10, %cx
    call save_file
    jc 9f
    movw $0x4C00, %ax
    int $0x21
9:  jmp give_up

    .bss
path:
    .skip 128
state:
    .skip 10
