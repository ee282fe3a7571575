# CRITKERN PLAN PROGRAM [TAIL]: runs PROGRAM with TAIL as a real DOS kernel would that meets a
# critical error, which DOSBox never raises: its int 21h calls of one function fail with int 24h.
# PLAN is FN:N:CODE[:AREA] or FN:N+:CODE[:AREA]: function FN (hex; for 40h only writes of at
# least one byte to handle 1) fails on its N-th call (decimal), or with + on the N-th and every
# later one, with error CODE (hex, DI's low byte). AREA (hex) gives AH's bit 7 (a character
# device: BP:SI then names PRN) and bits 0-2 (write, disk area); its bits 3-5 (Fail, Retry and
# Ignore allowed) are passed as given, and from DOS 3.10 on an AREA without any of them allows all
# three.
#
# The int 24h comes as a kernel raises it: on the program's stack, above the IRET frame of its
# int 21h, the program's ES DS BP DI SI DX CX BX AX (popped AX first), then AH the flags, AL the
# drive (C:), DI the error code (its high byte not zero), BP:SI a device header, and BX, CX, DX,
# DS and ES values of its own, which a handler must give back, as SS and SP. A handler that
# returns into this kernel is answered the way some real kernels answer: Ignore carries the
# service out; Retry and Fail raise the error again, up to 20 times more, and then carry the
# service out all the same, so the caller sees no error at all; Abort ends the program (253).
# From DOS 3 on, until the program makes a call that could change it (any but 30h and 59h), its
# AH=59h gets the extended error of the last int 24h, 13h + CODE (20h a sharing violation), and
# every register the interrupt lists say 59h destroys comes back changed.
#
# CRITKERN ends with PROGRAM's return code (254 when it cannot start) after writing C:\CRIT.LOG,
# words at these offsets: at 0 "CK"; at 2 the int 24h raised; at 4 the calls that met one; at 6
# the calls of function FN; at 8 the bytes the failed writes asked for; at 10 the entries kept.
# From offset 16, 32 entries of 16 bytes, one for each int 24h: the handler's answer (FFh: it
# never returned), how many AHs follow (at most 8), the AHs of the program's next int 21h calls
# (those the handler makes first), at 10 the registers a returning handler did not give back:
# bit 0 BX, 1 CX, 2 DX, 3 DS, 4 ES, 5 SP, 6 SS; and at 12 a word: bit 15 set when a handler that
# left the service returned to the program (past its int 21h), bits 0-9 the registers the program
# did not get back as it called: BX, CX, DX, SI, DI, BP, DS, ES, SP, SS.
# From offset 528, at most 1024 of the bytes that the failed writes asked for.

    .code16
    .text
    .globl main
main:
    call next_hex               # the plan
    movb %al, plan_function
    cmpb $0x3A, (%si)
    jne give_up
    incw %si
    call parse_dec
    movw %ax, plan_call
    cmpb $0x2B, (%si)           # '+': from that call on
    jne 1f
    movb $1, plan_from_on
    incw %si
1:  cmpb $0x3A, (%si)
    jne give_up
    incw %si
    call parse_hex
    movb %al, error_code
    cmpb $0x3A, (%si)
    jne 2f
    incw %si
    call parse_hex
    movb %al, flags
2:  call read_program

    movw $block_header, device_header
    testb $0x80, flags
    jz 3f
    movw $char_header, device_header
3:  movb $0x30, %ah             # AH=30h: AL major, AH minor version
    int $0x21
    movb %al, dos_major
    xchgb %al, %ah
    cmpw $0x030A, %ax           # Fail, Retry and Ignore allowed from 3.10 on
    jb 4f
    testb $0x38, flags          # unless AREA names the ones allowed
    jnz 4f
    orb $0x38, flags
4:  movw $dos, %dx
    movw $old_dos, %di
    call run_dos_hooked
    pushf
    pushw %ax
    movw $0x4B43, log+0         # "CK"
    movw $log_name, %dx         # the log whole
    movw $log_size, %cx
    movw $log, %si
    call save_file
    popw %ax
    popf
    jmp end_with_code

# The DOS entry. Calls from anyone but the program (ourselves, the interpreter it starts) go
# straight on to DOS.
dos:
    call from_program
    je 1f
    ljmp *%cs:old_dos
1:  call note_call
    cmpb $0x59, %ah
    jne 5f
    cmpb $0, %cs:extended_pending
    je 6f
    movb %cs:error_code, %al    # AX the extended error, BH its class (media), BL the action
    addb $0x13, %al             # (abort), CH the locus (a block device)
    xorb %ah, %ah
    movw $0x0B04, %bx
    movb $0x02, %ch
    movb $0xA5, %cl             # and, as a kernel may, CL, DX, SI, DI, BP, DS and ES destroyed
    movw $0xA5A5, %dx
    movw %dx, %si
    movw %dx, %di
    movw %dx, %bp
    movw %dx, %ds
    movw %dx, %es
    iret
5:  cmpb $0x30, %ah             # the version changes nothing; any other call may
    je 6f
    movb $0, %cs:extended_pending
6:  cmpb %cs:plan_function, %ah
    jne 4f
    cmpb $0x40, %ah             # writes: to handle 1 only, and with something to write
    jne 3f
    cmpw $1, %bx
    jne 4f
    jcxz 4f
3:  incw %cs:function_calls
    pushw %ax
    movw %cs:function_calls, %ax
    cmpw %cs:plan_call, %ax
    popw %ax
    jb 4f
    je fail_call
    cmpb $0, %cs:plan_from_on
    jne fail_call
4:  ljmp *%cs:old_dos

# This call meets the critical error.
fail_call:
    incw %cs:failed_calls
    movw $0, %cs:retries
    call watch_return
    cmpb $0x40, %ah
    jne raise
    call note_bytes
raise:
    pushw %es                   # the program's registers, as a kernel keeps them
    pushw %ds
    pushw %bp
    pushw %di
    pushw %si
    pushw %dx
    pushw %cx
    pushw %bx
    pushw %ax
    call new_entry
    movb %cs:flags, %ah         # AH the flags, AL the drive
    movb $2, %al
    movb %cs:error_code, %bl
    movb $0xA5, %bh             # DI: the error code in the low byte only
    movw %bx, %di
    movw %cs:device_header, %si
    movw %cs, %bp
    movw $0x2D2D, %bx           # the kernel's own values, to be given back
    movw %bx, %ds
    movw $0x2E2E, %bx
    movw %bx, %es
    movw $0x1B1B, %bx
    movw $0x1C1C, %cx
    movw $0x1D1D, %dx
    movw %sp, %cs:sp_before
    movw %ss, %cs:ss_before
    int $0x24
    movb %al, %cs:answer
    call registers_changed
    movw %cs:entry, %bx         # the answer of the entry just made, if it was kept
    testw %bx, %bx
    jz 1f
    movb %al, %cs:(%bx)
    movb %cs:changed, %al
    movb %al, %cs:10(%bx)
1:  popw %ax
    popw %bx
    popw %cx
    popw %dx
    popw %si
    popw %di
    popw %bp
    popw %ds
    popw %es
    cmpb $0, %cs:answer         # Ignore: carried out
    je 2f
    cmpb $2, %cs:answer
    je 3f
    incw %cs:retries            # Retry and Fail: again, twenty times
    cmpw $20, %cs:retries
    jbe raise
2:  call unwatch_return
    ljmp *%cs:old_dos
3:  movw $0x4CFD, %ax           # Abort: the program ends
    ljmp *%cs:old_dos

# watch_return: keeps the registers of the program's failing call (SP and SS as the IRET of its
# int 21h leaves them) and has that IRET come to `unwound` first, where a handler that leaves the
# service is seen giving them back. unwatch_return puts the program's own return back, for DOS to
# return through. Every register kept.
watch_return:
    movw %bx, %cs:program_registers+0
    movw %cx, %cs:program_registers+2
    movw %dx, %cs:program_registers+4
    movw %si, %cs:program_registers+6
    movw %di, %cs:program_registers+8
    movw %bp, %cs:program_registers+10
    movw %ds, %cs:program_registers+12
    movw %es, %cs:program_registers+14
    movw %ss, %cs:program_registers+18
    pushw %bp
    movw %sp, %bp               # BP+4: the IRET frame, IP, CS and the flags
    pushw %ax
    leaw 10(%bp), %ax
    movw %ax, %cs:program_registers+16
    movw 4(%bp), %ax
    movw %ax, %cs:program_return
    movw 6(%bp), %ax
    movw %ax, %cs:program_return+2
    movw $unwound, 4(%bp)
    movw %cs, 6(%bp)
    popw %ax
    popw %bp
    ret

unwatch_return:
    pushw %bp
    movw %sp, %bp
    pushw %ax
    movw %cs:program_return, %ax
    movw %ax, 4(%bp)
    movw %cs:program_return+2, %ax
    movw %ax, 6(%bp)
    popw %ax
    popw %bp
    ret

# The program's int 21h returns here when its handler left the service: the registers it got back
# are noted in the entry (its word at 12), then the program goes on with them and their flags.
unwound:
    pushf
    pushw %ax
    pushw %bx
    movw $0x8000, %ax
    cmpw %cs:program_registers+0, %bx
    je 1f
    orb $0x01, %al
1:  cmpw %cs:program_registers+2, %cx
    je 2f
    orb $0x02, %al
2:  cmpw %cs:program_registers+4, %dx
    je 3f
    orb $0x04, %al
3:  cmpw %cs:program_registers+6, %si
    je 4f
    orb $0x08, %al
4:  cmpw %cs:program_registers+8, %di
    je 5f
    orb $0x10, %al
5:  cmpw %cs:program_registers+10, %bp
    je 6f
    orb $0x20, %al
6:  movw %ds, %bx
    cmpw %cs:program_registers+12, %bx
    je 7f
    orb $0x40, %al
7:  movw %es, %bx
    cmpw %cs:program_registers+14, %bx
    je 8f
    orb $0x80, %al
8:  movw %sp, %bx
    addw $6, %bx                # past what is pushed here
    cmpw %cs:program_registers+16, %bx
    je 9f
    orb $0x01, %ah
9:  movw %ss, %bx
    cmpw %cs:program_registers+18, %bx
    je 10f
    orb $0x02, %ah
10: movw %cs:entry, %bx
    testw %bx, %bx
    jz 11f
    movw %ax, %cs:12(%bx)
11: popw %bx
    popw %ax
    popf
    ljmp *%cs:program_return

# registers_changed: into changed, the registers that the handler did not give back (the bits of
# the log). BX, DS and ES clobbered.
registers_changed:
    movb $0, %cs:changed
    cmpw $0x1B1B, %bx
    je 1f
    orb $0x01, %cs:changed
1:  cmpw $0x1C1C, %cx
    je 2f
    orb $0x02, %cs:changed
2:  cmpw $0x1D1D, %dx
    je 3f
    orb $0x04, %cs:changed
3:  movw %ds, %bx
    cmpw $0x2D2D, %bx
    je 4f
    orb $0x08, %cs:changed
4:  movw %es, %bx
    cmpw $0x2E2E, %bx
    je 5f
    orb $0x10, %cs:changed
5:  movw %sp, %bx               # the call's own return address lies below
    addw $2, %bx
    cmpw %cs:sp_before, %bx
    je 6f
    orb $0x20, %cs:changed
6:  movw %ss, %bx
    cmpw %cs:ss_before, %bx
    je 7f
    orb $0x40, %cs:changed
7:  ret

# new_entry: counts an int 24h and, while there is room, makes its entry the one that the
# program's next calls are noted in (entry: its offset, or 0). BX clobbered.
new_entry:
    incw %cs:raised
    cmpb $3, %cs:dos_major      # DOS 2 keeps no extended error
    jb 2f
    movb $1, %cs:extended_pending
2:  movw $0, %cs:entry
    movw %cs:entries, %bx
    cmpw $entries_kept, %bx
    jae 1f
    incw %cs:entries
    shlw $4, %bx
    addw $log+16, %bx
    movw %bx, %cs:entry
    movb $0xFF, %cs:0(%bx)      # no answer yet
1:  ret

# note_call: AH of a call of the program into the latest entry, while it has room.
note_call:
    pushw %bx
    pushw %ax
    movw %cs:entry, %bx
    testw %bx, %bx
    jz 1f
    movb %cs:1(%bx), %al        # AHs noted so far
    cmpb $8, %al
    jae 1f
    incb %cs:1(%bx)
    xorb %ah, %ah
    addw %ax, %bx
    popw %ax
    pushw %ax
    movb %ah, %cs:2(%bx)
1:  popw %ax
    popw %bx
    ret

# note_bytes: the CX bytes at DS:DX that a failed write asked for, while there is room.
note_bytes:
    pushf
    pushw %ax
    pushw %cx
    pushw %si
    pushw %di
    pushw %es
    cld
    movw %cs:bytes_asked, %di
    addw %cx, %cs:bytes_asked
    movw $bytes_kept, %ax       # room left
    subw %di, %ax
    jbe 2f
    cmpw %ax, %cx
    jbe 1f
    movw %ax, %cx
1:  addw $log+528, %di
    movw %dx, %si
    pushw %cs
    popw %es
    rep movsb
2:  popw %es
    popw %di
    popw %si
    popw %cx
    popw %ax
    popf
    ret

    .set entries_kept, 32
    .set bytes_kept, 1024
    .set log_size, 528 + bytes_kept

    .data
log_name:
    .asciz "C:\\CRIT.LOG"
block_header:                   # a block device: attribute bit 15 clear, one unit
    .word 0xFFFF, 0xFFFF, 0x0000, 0, 0
    .byte 1
    .skip 7
char_header:                    # a character device: attribute bit 15 set, PRN
    .word 0xFFFF, 0xFFFF, 0x8000, 0, 0
    .ascii "PRN     "

    .bss
plan_function:
    .skip 1
plan_from_on:
    .skip 1
error_code:
    .skip 1
flags:
    .skip 1
answer:
    .skip 1
dos_major:
    .skip 1
changed:
    .skip 1
extended_pending:
    .skip 1
    .balign 2
plan_call:
    .skip 2
device_header:
    .skip 2
retries:
    .skip 2
entry:
    .skip 2
sp_before:
    .skip 2
ss_before:
    .skip 2
old_dos:                        # the hook of int 21h (hook_vector)
    .skip 5
    .balign 2
program_registers:              # of the failing call: BX CX DX SI DI BP DS ES SP SS
    .skip 20
program_return:                 # where its int 21h returns to
    .skip 4
log:                            # the counts live in its header
    .skip log_size
    .set raised, log+2
    .set failed_calls, log+4
    .set function_calls, log+6
    .set bytes_asked, log+8
    .set entries, log+10
