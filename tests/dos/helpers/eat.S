# EAT PARAGRAPHS PROGRAM [TAIL]: leaves a free block of PARAGRAPHS paragraphs (DOS takes the
# copy of the environment from it, the program gets the rest) with a guard block after it
# that holds all other free memory, runs PROGRAM with TAIL, and ends with its return code:
# 254 when PROGRAM cannot be started, 253 when it wrote past its block into the guard.

    .code16
    .text
    .globl main
main:
    call next_number
    movw %ax, keep
    call read_program

    movb $0x48, %ah             # AH=48h allocate BX paragraphs: the block to leave free
    movw keep, %bx
    int $0x21
    jc give_up
    movw %ax, free_block
    movb $0x48, %ah             # with BX=FFFFh: BX the largest block left, then take it all
    movw $0xFFFF, %bx
    int $0x21
    movb $0x48, %ah
    int $0x21
    jc give_up
    movw %ax, guard
    movw %bx, guard_size
    call fill_guard
    movb $0x49, %ah             # AH=49h free the block at ES: the program goes there
    movw free_block, %es
    int $0x21

    call run_child
    jc give_up
    movw %ax, return_code
    call guard_intact
    jne damaged
    movb $0x4C, %ah
    movb return_code, %al
    int $0x21
damaged:
    movw $0x4CFD, %ax
    int $0x21

# fill_guard: the guard's header is kept and its first bytes get a pattern.
fill_guard:
    call guard_extent
    movw guard, %ax
    decw %ax                    # the header paragraph, where DOS keeps the owner and size
    movw %ax, %es
    movb %es:0, %al
    movb %al, header
    movw %es:1, %ax
    movw %ax, header+1
    movw %es:3, %ax
    movw %ax, header+3
    movw guard, %es
    xorw %di, %di
    movb $pattern, %al
    rep stosb
    pushw %ds
    popw %es
    ret

# guard_intact: ZF set when the guard's header and pattern are as fill_guard left them.
guard_intact:
    call guard_extent
    movw guard, %ax
    decw %ax
    movw %ax, %es
    movb %es:0, %al
    cmpb header, %al
    jne 1f
    movw %es:1, %ax
    cmpw header+1, %ax
    jne 1f
    movw %es:3, %ax
    cmpw header+3, %ax
    jne 1f
    movw guard, %es
    xorw %di, %di
    movb $pattern, %al
    repe scasb
1:  pushw %ds
    popw %es
    ret

# guard_extent: CX the bytes of the guard that carry the pattern: those within 64 KB of the
# free block's start, short of the last paragraph, where DOSBox puts the first stack word
# of a .COM (SP=FFFEh whatever the size of its block).
guard_extent:
    xorw %cx, %cx
    movw keep, %ax
    incw %ax                    # the guard starts this many paragraphs after the free block
    cmpw $0x0FFF, %ax
    jae 1f
    shlw $4, %ax
    movw $0xFFF0, %cx
    subw %ax, %cx
    cmpw $0x0FFF, guard_size
    jae 1f
    movw guard_size, %ax
    shlw $4, %ax
    cmpw %ax, %cx
    jbe 1f
    movw %ax, %cx
1:  ret

    .set pattern, 0xA5

    .bss
keep:
    .skip 2
free_block:
    .skip 2
guard:
    .skip 2
guard_size:
    .skip 2
return_code:
    .skip 2
header:
    .skip 5
