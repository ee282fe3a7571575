# The program's interrupt handlers (Ctrl-Break, critical error, divide error, overflow) and the
# load-and-execute call, which on DOS 2 destroys every register but CS:IP.

    .code16
    .text

    .globl break_handler
break_handler:                  # int 23h: Ctrl-C and Ctrl-Break do nothing
    iret

    .globl critical_handler
critical_handler:               # int 24h: AH flags, DI low byte the error code
    pushw %di
    movb %ah, %cs:critical_error+1
    xchgw %di, %ax
    movb %al, %cs:critical_error
    xchgw %di, %ax
    popw %di
    cmpb $3, %cs:dos_major
    jb 1f
    testb $0x08, %ah            # DOS 3 and later: fail the call where Fail is allowed
    jz 1f
    movb $3, %al
    iret
1:  addw $6, %sp                # otherwise unwind to the caller of int 21h with carry set
    popw %ax
    popw %bx
    popw %cx
    popw %dx
    popw %si
    popw %di
    popw %bp
    popw %ds
    popw %es
    pushw %bp
    movw %sp, %bp
    orb $1, 6(%bp)
    popw %bp
    movw $0x53, %ax             # "fail on int 24h"
    iret

    .globl fault_handler
fault_handler:                  # int 00h and 04h, met only in the program's own code
    push %cs
    pop %ds
    push %cs
    pop %es
    sti
    popw fault_offset           # the faulting (or following) instruction
    addw $4, %sp
    calll cpu_fault             # does not return

    # regparm(3): EAX the path, EDX the parameter block. Returns AX, carry in the high word.
    .globl dos_exec
dos_exec:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushw %ds
    pushw %es
    movl %esp, %cs:saved_esp
    movw %dx, %bx               # ES:BX parameter block, DS:DX path
    movw %ax, %dx
    movw $0x4B00, %ax
    int $0x21
    movw %cs, %bx
    movw %bx, %ss               # interrupts stay off until the next instruction
    movl %cs:saved_esp, %esp
    popw %es
    popw %ds
    sbbl %edx, %edx
    andl $0xFFFF0000, %edx
    movzwl %ax, %eax
    orl %edx, %eax
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    retl

    .data
    .globl critical_error, fault_offset
critical_error:
    .word 0xFFFF
fault_offset:
    .word 0
saved_esp:
    .long 0
