# The program's interrupt handlers (Ctrl-Break, critical error, divide error, overflow) and the
# load-and-execute call, which on DOS 2 destroys every register but CS:IP.

    .code16
    .text

    .globl break_handler
break_handler:                  # int 23h: Ctrl-C and Ctrl-Break do nothing
    iret

    .globl critical_handler
critical_handler:               # int 24h: AH flags, DI low byte the error code
    movw %di, %cs:critical_error
    movb %ah, %cs:critical_error+1
    call read_extended          # 30h and 59h are allowed in here
    # Back into the kernel, which then unwinds its own state: its buffers, its file table and its
    # critical-error flag. Fail where it offers that, else Ignore, whatever version it reports (a
    # kernel told to report DOS 2 may still offer both); the record fails the step whatever the
    # service then returns.
    movb $3, %al                # Fail
    testb $0x08, %ah
    jnz 1f
    movb $0, %al                # Ignore
    testb $0x20, %ah
    jz leave_service
1:  iret
    # Neither offered (a genuine DOS 2 offers no answer in AH): the kernel cannot unwind itself,
    # so leave the service to the caller of int 21h, with its registers and carry set.
leave_service:
    addw $6, %sp                # DOS's return address and flags
    popw %ax
    popw %bx
    popw %cx
    popw %dx
    popw %si
    popw %di
    popw %bp
    popw %ds
    popw %es
    call read_extended          # DOS stays unsound until a function above 0Ch is called
    movw $0x53, %ax             # "fail on int 24h"
    pushw %bp
    movw %sp, %bp
    orb $1, 6(%bp)              # carry set in the flags the caller gets back
    popw %bp
    iret

# On DOS 3 and later 59h, the extended error, before anything can change it; on DOS 2, 30h. Its
# AX is kept in critical_extended, every register is given back.
read_extended:
    pushaw                      # 59h destroys CL, DX, SI, DI, BP, DS and ES
    pushw %ds
    pushw %es
    movb $0x30, %ah
    cmpb $3, %cs:dos_version
    jb 1f
    movw $0x5900, %ax           # BX=0
    xorw %bx, %bx
1:  int $0x21
    movw %ax, %cs:critical_extended
    popw %es
    popw %ds
    popaw
    ret

    .globl fault_handler
fault_handler:                  # int 00h and 04h, met only in the program's own code
    push %cs
    pop %ds
    push %cs
    pop %es
    sti
    popw %ax                    # the faulting (or following) instruction: cpu_fault's argument
    movzwl %ax, %eax
    addw $4, %sp
    call cpu_fault              # does not return

    # regparm(3): EAX the path's far pointer, EDX the parameter block. Returns AX, carry in the
    # high word.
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
    shrl $16, %eax
    movw %ax, %ds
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
    ret

    .data
    .globl critical_error, critical_extended
critical_error:
    .word 0xFFFF
critical_extended:
    .word 0
saved_esp:
    .long 0
