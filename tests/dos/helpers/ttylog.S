# TTYLOG PROGRAM [TAIL]: runs PROGRAM with TAIL and notes each int 10h AH=0Eh (teletype output)
# call that PROGRAM makes, with AL the character, BL the colour and BH the page. C:\TTY.LOG gets
# "TL", the number of calls (a word), 16 KB of B800:0000 before PROGRAM ran, the same 16 KB after
# it, then AL, BL, BH of each call (at most 2048). Ends with PROGRAM's return code; 254 when it
# cannot start.
# TTYLOG /P: replays the calls of C:\TTY.LOG through int 10h AH=0Eh and writes C:\TTYPLAY.LOG
# the same way, so that a test can tell whether the screen shows what the calls drew, and only
# that.

    .code16
    .text
    .globl main
main:
    call skip_blanks
    cmpw $0x502F, (%si)         # "/P"
    je replay
    movw $path, %di
    call next_word
    jc give_up
    movw $tail, %di
    call child_tail

    movw $before, %di
    call snapshot
    movw $0x3510, %ax           # AX=3510h: ES:BX the video vector
    int $0x21
    movw %bx, old_video
    movw %es, old_video+2
    pushw %ds
    popw %es
    movw $0x2510, %ax           # AX=2510h: the video vector to DS:DX
    movw $video, %dx
    int $0x21

    xorw %ax, %ax               # a copy of our environment
    movw $path, %dx
    movw $tail, %bx
    call run_program
    pushf
    pushw %ax
    pushw %ds
    movw $0x2510, %ax
    lds old_video, %dx
    int $0x21
    popw %ds
    movw $log_name, %dx
    call write_log
    popw %ax
    popf
    jmp end_with_code

replay:
    movw $0x3D00, %ax           # AX=3D00h open the log of a run for reading
    movw $log_name, %dx
    int $0x21
    jc give_up
    movw %ax, %bx
    movb $0x3F, %ah             # AH=3Fh read it whole
    movw $log_size, %cx
    movw $log, %dx
    int $0x21
    movb $0x3E, %ah
    int $0x21
    movw $before, %di
    call snapshot
    movw $calls, %si
    movw count, %cx
    cmpw $calls_kept, %cx
    jbe 1f
    movw $calls_kept, %cx
1:  jcxz 2f
    pushw %cx
    pushw %si
    movb $0x0E, %ah             # AH=0Eh teletype: AL character, BL colour, BH page
    movb 0(%si), %al
    movb 1(%si), %bl
    movb 2(%si), %bh
    pushw %bp
    int $0x10
    popw %bp
    popw %si
    popw %cx
    addw $3, %si
    loop 1b
2:  movw $play_name, %dx
    call write_log
    movw $0x4C00, %ax
    int $0x21

# write_log: the snapshot after, then the whole log to the file named at DX.
write_log:
    pushw %dx
    movw $after, %di
    call snapshot
    popw %dx
    movw $0x4C54, log           # "TL"
    movb $0x3C, %ah             # AH=3Ch create
    xorw %cx, %cx
    int $0x21
    jc 1f
    movw %ax, %bx
    movb $0x40, %ah             # AH=40h write
    movw $log_size, %cx
    movw $log, %dx
    int $0x21
    movb $0x3E, %ah
    int $0x21
1:  ret

# snapshot: 16 KB of B800:0000 to DI.
snapshot:
    pushw %ds
    movw $0xB800, %ax
    movw %ax, %ds
    xorw %si, %si
    movw $snapshot_size / 2, %cx
    rep movsw
    popw %ds
    ret

# The video entry: the program's teletype calls are noted; every call goes on to the BIOS. The
# program is the first caller from another segment than ours.
video:
    pushw %bp
    movw %sp, %bp
    pushw %ax
    movw 4(%bp), %ax            # the caller's CS, above its IP
    cmpw %cs:program_cs, %ax
    je 1f
    cmpw $0, %cs:program_cs
    jne 3f
    pushw %bx
    movw %cs, %bx
    cmpw %bx, %ax
    popw %bx
    je 3f
    movw %ax, %cs:program_cs
1:  popw %ax
    pushw %ax
    cmpb $0x0E, %ah
    jne 3f
    movw %cs:count, %bp
    incw %cs:count
    cmpw $calls_kept, %bp
    jae 3f
    imulw $3, %bp, %bp
    movb %al, %cs:calls(%bp)
    movb %bl, %cs:calls+1(%bp)
    movb %bh, %cs:calls+2(%bp)
3:  popw %ax
    popw %bp
    ljmp *%cs:old_video

    .set snapshot_size, 16384
    .set calls_kept, 2048
    .set log_size, 4 + 2 * snapshot_size + 3 * calls_kept

    .data
log_name:
    .asciz "C:\\TTY.LOG"
play_name:
    .asciz "C:\\TTYPLAY.LOG"

    .bss
program_cs:
    .skip 2
old_video:
    .skip 4
path:
    .skip 128
tail:
    .skip 130
log:
    .skip log_size
    .set count, log+2
    .set before, log+4
    .set after, before+snapshot_size
    .set calls, after+snapshot_size
