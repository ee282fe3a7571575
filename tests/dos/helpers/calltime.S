# CALLTIME [/A] LOG PROGRAM [TAIL]: runs PROGRAM with TAIL and stamps a fine time at the start and
# at the return of every open (3Dh), close (3Eh), read (3Fh) and exec (4Bh) that any program
# makes meanwhile (with /A: every DOS call that returns, and every int 10h call), then writes
# the stamps to LOG. Ends with PROGRAM's return code; 254 when it
# cannot start it or has no room for the stamps.
#
# The fine time is the BIOS tick count's low word (high word of the stamp) and the timer counts
# since that tick (low word): channel 0 runs in mode 2 meanwhile, so that its count falls once a
# tick and not twice as in the BIOS's mode 3. The tick count starts again from 0 with it, so that
# every run sees the same clock and the same time of day. Before PROGRAM runs, 64 dry calls
# (stamped but not passed to DOS) show what the stamping itself costs.
#
# LOG: a 16-byte head ("CT", this helper's segment, the number of stamps, 1 when stamps were
# lost for want of room), then 12 bytes a stamp: function (AH), what (bit 0 the return, bit 1
# carry at the return, bit 2 a dry call, bit 3 an int 10h call), the caller's code segment, BX and CX at the start or
# AX and 0 at the return, the fine time. Read by scripts/lib/call_log.py.

    .code16
    .text
# timed OLD, KIND: the body of an entry that stamps the call on the way in and on the way back
# (KIND or'ed into what), calling the handler at OLD in between.
    .macro timed old, kind
    sti
    pushw %ax                   # the function, for the stamp at the return
    pushw %dx
    movw %sp, %dx               # the caller's CS: above DX, AX and its IP
    pushw %bp
    movw %dx, %bp
    movw %ss:6(%bp), %dx
    popw %bp
    movb $\kind, %al
    xchgb %al, %ah              # AL the function, AH what: a start
    cmpb $0, %cs:dry
    je 3f
    orb $4, %ah
3:  call stamp
    popw %dx
    popw %ax
    pushw %ax
    cmpb $0, %cs:dry
    jne 4f
    pushf
    lcall *%cs:\old
    jmp 5f
4:  clc
5:  pushf                       # the return, every register and flag as the handler left them
    pushw %ax
    pushw %bx
    pushw %cx
    pushw %dx
    pushw %bp
    movw %sp, %bp               # BP, DX, CX, BX, AX, flags, the function, IP, CS, flags
    movw %ax, %bx
    xorw %cx, %cx
    movb 13(%bp), %al           # the function as it came in
    movb $1 | \kind, %ah
    testb $1, 10(%bp)           # carry as the handler returned it
    jz 6f
    orb $2, %ah
6:  cmpb $0, %cs:dry
    je 7f
    orb $4, %ah
7:  movw 16(%bp), %dx           # the caller's CS
    call stamp
    popw %bp
    popw %dx
    popw %cx
    popw %bx
    popw %ax
    popf
    popw %cs:discarded          # the function; flags kept
    lret $2                     # the flags the handler returned, not the caller's
    .endm

    .globl main
main:
    call skip_blanks            # /A: every DOS and video call
    cmpw $0x412F, (%si)
    je 1f
    cmpw $0x612F, (%si)
    jne 2f
1:  movb $1, every
    addw $2, %si
2:  movw $log_path, %di
    call next_word
    jc give_up
    call read_program

    movb $0x48, %ah             # AH=48h allocate BX paragraphs: AX the segment
    movw $stamp_paragraphs, %bx
    int $0x21
    jc give_up
    movw %ax, stamps_segment
    movw %ax, next_stamp+2
    movw $stamp_room, room

    cli                         # channel 0: mode 2, count 65536, the BIOS's rate
    movb $0x34, %al
    outb %al, $0x43
    xorb %al, %al
    outb %al, $0x40
    outb %al, $0x40
    pushw %ds                   # and the tick count from 0 at that moment
    movw $0x40, %ax
    movw %ax, %ds
    xorw %ax, %ax
    movw %ax, 0x6C
    movw %ax, 0x6E
    popw %ds
    sti

    movb $0x21, %al
    movw $dos, %dx
    movw $old_dos, %di
    call hook_vector
    cmpb $0, every
    je 1f
    movb $0x10, %al
    movw $video, %dx
    movw $old_video, %di
    call hook_vector
1:

    movb $1, dry
    movw $dry_calls, %cx
1:  movb $0x3F, %ah
    int $0x21
    loop 1b
    movb $0, dry

    call run_child
    pushf
    pushw %ax
    cmpb $0, every
    je 1f
    movw $old_video, %di
    call unhook_vector
1:  popw %ax
    popf
    movw $old_dos, %di
    call unhook_vector
    pushf
    pushw %ax
    cli                         # channel 0 back to the BIOS's mode 3
    movb $0x36, %al
    outb %al, $0x43
    xorb %al, %al
    outb %al, $0x40
    outb %al, $0x40
    sti
    call write_log
    popw %ax
    popf
    jmp end_with_code

# write_log: the head and the stamps to the file named at log_path.
write_log:
    movw $log_path, %dx
    call create_file
    jc 3f
    movw $0x5443, head          # "CT"
    movw %cs, head+2
    movw $stamp_room, %ax
    subw room, %ax
    movw %ax, head+4
    movb lost, %al
    movb %al, head+6
    movb $0x40, %ah             # AH=40h write CX bytes from DS:DX
    movw $16, %cx
    movw $head, %dx
    int $0x21
    movw head+4, %ax            # the stamps, 32 KB at a time
    movw $12, %cx
    mulw %cx                    # DX:AX bytes
    movw stamps_segment, %si
    pushw %ds
1:  movw %si, %ds
    movw $0x8000, %cx
    testw %dx, %dx
    jnz 2f
    cmpw %cx, %ax
    jae 2f
    movw %ax, %cx
2:  subw %cx, %ax
    sbbw $0, %dx
    pushw %ax
    pushw %dx
    movb $0x40, %ah
    xorw %dx, %dx
    int $0x21
    popw %dx
    popw %ax
    addw $0x800, %si
    movw %ax, %cx
    orw %dx, %cx
    jnz 1b
    popw %ds
    movb $0x3E, %ah             # AH=3Eh close
    int $0x21
3:  ret

# The DOS entry: the timed calls are stamped on the way in and on the way back; with /A every
# call but those that never return (00h, 31h, 4Ch).
dos:
    cmpb $0, %cs:every
    jne 8f
    cmpb $0x3D, %ah
    jb 1f
    cmpb $0x3F, %ah
    jbe 2f
    cmpb $0x4B, %ah
    je 2f
1:  ljmp *%cs:old_dos
8:  testb %ah, %ah
    jz 1b
    cmpb $0x31, %ah
    je 1b
    cmpb $0x4C, %ah
    je 1b
2:  timed old_dos, 0

# The video entry, hooked with /A alone: every call stamped.
video:
    timed old_video, 8

# stamp: one stamp of AL function, AH what, DX the caller's code segment, BX and CX; every
# register and flag kept.
stamp:
    pushf
    pushw %ax
    pushw %di
    pushw %es
    cmpw $0, %cs:room
    jne 1f
    movb $1, %cs:lost
    jmp 2f
1:  decw %cs:room
    les %cs:next_stamp, %di
    stosw
    movw %dx, %ax
    stosw
    movw %bx, %ax
    stosw
    movw %cx, %ax
    stosw
    pushw %dx
    call fine_time
    stosw
    movw %dx, %ax
    stosw
    popw %dx
    cmpw $0x8000, %di           # keep the offset low: the stamps fill more than a segment
    jb 3f
    subw $0x8000, %di
    movw %es, %ax
    addw $0x800, %ax
    movw %ax, %cs:next_stamp+2
3:  movw %di, %cs:next_stamp
2:  popw %es
    popw %di
    popw %ax
    popf
    ret

# fine_time: DX the tick count's low word, AX the timer counts since that tick. The tick is read
# again after the latch, so that a tick between the two reads cannot pair an old count with a
# new tick. The count starts again before the tick's interrupt is taken (at once on DOSBox, but
# QEMU may raise it much later): a time below the last one is a tick not yet counted.
fine_time:
    pushw %ds
    movw $0x40, %ax
    movw %ax, %ds
1:  movw 0x6C, %dx
    xorb %al, %al               # latch channel 0, then its count low byte first
    outb %al, $0x43
    inb $0x40, %al
    movb %al, %ah
    inb $0x40, %al
    xchgb %al, %ah
    cmpw 0x6C, %dx
    jne 1b
    negw %ax                    # it counts down from 65536
    cmpw %cs:last_time+2, %dx
    ja 3f
    jb 2f
    cmpw %cs:last_time, %ax
    jae 3f
2:  incw %dx
3:  movw %ax, %cs:last_time
    movw %dx, %cs:last_time+2
    popw %ds
    ret

    .set stamp_paragraphs, 0x4000       # 256 KB
    .set stamp_room, stamp_paragraphs * 16 / 12
    .set dry_calls, 64

    .bss
old_dos:                        # the hook of int 21h (hook_vector)
    .skip 5
old_video:                      # and of int 10h, with /A
    .skip 5
every:
    .skip 1
next_stamp:
    .skip 4
stamps_segment:
    .skip 2
room:
    .skip 2
discarded:
    .skip 2
last_time:                      # the last fine time stamped, count then tick
    .skip 4
dry:
    .skip 1
lost:
    .skip 1
head:
    .skip 16
log_path:
    .skip 128
