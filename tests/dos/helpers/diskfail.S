# DISKFAIL UNIT STATUS WHEN PROGRAM [TAIL]: runs PROGRAM with TAIL while the BIOS disk service
# (int 13h) fails for drive UNIT (hex: 80 the first hard disk) with STATUS (hex): 03 refuses
# writes as a write-protected disk does, any other status refuses every call (80: not ready).
# WHEN 0 fails from the start; 1 only from the first open for reading (3D00h) of a path that ends
# in RANDOM, that is the program's own listing, once what the interpreter wrote is on the disk.
# With WHEN 0, after PROGRAM and with the disk still failing, a disk reset: a kernel that still
# holds a write for it asks "Abort, Retry, Fail?" there, and the run hangs. A DOS call above 0Ch
# (30h and 59h apart: a critical-error handler may make them) that finds the kernel's
# critical-error flag still set ends DISKFAIL with 253. Else it ends with PROGRAM's return code;
# 254 when it cannot start. With DISKLOG=FILE in the environment, FILE gets the AH of every DOS
# call made while PROGRAM ran but 30h and 59h (a critical-error handler's), a byte each, and FFh
# after a call during which the disk failed; at most 255 bytes, written once the disk answers
# again.

    .code16
    .text
    .globl main
main:
    call next_hex
    movb %al, unit
    call next_hex
    movb %al, status
    call next_number
    movb %al, when
    xorb $1, %al                # armed from the start unless WHEN is 1
    movb %al, armed
    call read_program
    movw $log_entry, %si
    movw $log_path, %di
    movw $80, %cx
    call env_copy
    movb $0x34, %ah             # AH=34h: ES:BX the busy flag, the critical-error flag before it
    int $0x21
    decw %bx
    movw %bx, critical_flag
    movw %es, critical_flag+2
    pushw %ds
    popw %es
    movb $0x13, %al
    movw $disk, %dx
    movw $old_disk, %di
    call hook_vector
    movb $0x21, %al
    movw $dos, %dx
    movw $old_dos, %di
    call hook_vector
    call run_child
    pushf
    pushw %ax
    movw $old_dos, %di
    call unhook_vector
    cmpb $1, when
    je 1f
    movb $0x0D, %ah             # AH=0Dh disk reset, the disk still failing
    int $0x21
1:  movw $old_disk, %di
    call unhook_vector
    cmpb $0, log_path
    je 3f
    movw $log_path, %dx
    movw $calls, %si
    movw calls_logged, %cx
    call save_file
3:  popw %ax
    popf
    jc 2f
    cmpb $0, flag_seen
    je 2f
    movb $253, %al
2:  jmp end_with_code

# The BIOS disk entry: a call for the unit fails once armed; with status 03 only the writes.
disk:
    cmpb %cs:unit, %dl
    jne 1f
    cmpb $0, %cs:armed
    je 1f
    cmpb $0x03, %cs:status
    jne 2f
    cmpb $0x03, %ah             # AH=03h write sectors, 43h extended write
    je 2f
    cmpb $0x43, %ah
    jne 1f
2:  call log_disk_failure
    movb %cs:status, %ah
    stc
    lret $2                     # the caller's flags dropped: carry set
1:  ljmp *%cs:old_disk

# log_disk_failure: FFh in the log after the DOS call during which the disk failed, once for
# the call however often the kernel retries it.
log_disk_failure:
    pushw %bx
    movw %cs:calls_logged, %bx
    cmpw $255, %bx
    jae 1f
    testw %bx, %bx
    jz 2f
    cmpb $0xFF, %cs:calls-1(%bx)
    je 1f
2:  movb $0xFF, %cs:calls(%bx)
    incw %cs:calls_logged
1:  popw %bx
    ret

# The DOS entry: the program's open of its listing arms the failing disk; a call made while the
# critical-error flag is still set is seen.
dos:
    cmpb $0x30, %ah             # a critical-error handler's calls are not logged
    je 8f
    cmpb $0x59, %ah
    je 8f
    pushw %bx
    movw %cs:calls_logged, %bx
    cmpw $255, %bx
    jae 9f
    movb %ah, %cs:calls(%bx)
    incw %cs:calls_logged
9:  popw %bx
8:  cmpb $0x0C, %ah
    jbe 6f
    cmpb $0x30, %ah             # a critical-error handler may also ask the version
    je 6f
    cmpb $0x59, %ah
    je 6f
    pushw %ds
    pushw %si
    lds %cs:critical_flag, %si
    cmpb $0, (%si)
    je 7f
    movb $1, %cs:flag_seen
7:  popw %si
    popw %ds
6:  cmpb $0, %cs:armed
    jne 1f
    cmpw $0x3D00, %ax
    jne 1f
    pushw %si
    movw %dx, %si
3:  cmpb $0, (%si)              # to the path's end
    je 4f
    incw %si
    jmp 3b
4:  cmpl $0x4D4F444E, -4(%si)   # "NDOM"
    jne 5f
    cmpw $0x4152, -6(%si)       # "RA"
    jne 5f
    pushw %ax
    movb $0x0D, %ah             # what the interpreter wrote goes to the disk first
    int $0x21
    popw %ax
    movb $1, %cs:armed
5:  popw %si
1:  ljmp *%cs:old_dos

    .data
log_entry:
    .asciz "DISKLOG="

    .bss
unit:
    .skip 1
status:
    .skip 1
armed:
    .skip 1
when:
    .skip 1
flag_seen:
    .skip 1
    .balign 2
old_disk:
    .skip 5
old_dos:
    .skip 5
    .balign 2
critical_flag:                  # far pointer
    .skip 4
calls_logged:
    .skip 2
log_path:
    .skip 80
calls:
    .skip 255
