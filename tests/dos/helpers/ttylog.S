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
    call read_program
    movw $before, %di
    call snapshot
    movb $0x10, %al
    movw $video, %dx
    movw $old_video, %di
    call run_hooked
    pushf
    pushw %ax
    movw $log_name, %dx
    call write_log
    popw %ax
    popf
    jmp end_with_code

replay:
    movw $log_name, %di         # the log of a run, whole
    movw $log_size, %cx
    movw $log, %dx
    call read_file
    jc give_up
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
    movw $log_size, %cx
    movw $log, %si
    jmp save_file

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

# The video entry: the program's teletype calls are noted; every call goes on to the BIOS.
video:
    call from_program
    jne 2f
    cmpb $0x0E, %ah
    jne 2f
    pushw %bp
    movw %cs:count, %bp
    incw %cs:count
    cmpw $calls_kept, %bp
    jae 1f
    imulw $3, %bp, %bp
    movb %al, %cs:calls(%bp)
    movb %bl, %cs:calls+1(%bp)
    movb %bh, %cs:calls+2(%bp)
1:  popw %bp
2:  ljmp *%cs:old_video

    .set snapshot_size, 16384
    .set calls_kept, 2048
    .set log_size, 4 + 2 * snapshot_size + 3 * calls_kept

    .data
log_name:
    .asciz "C:\\TTY.LOG"
play_name:
    .asciz "C:\\TTYPLAY.LOG"

    .bss
old_video:                      # the hook of int 10h (hook_vector)
    .skip 5
log:
    .skip log_size
    .set count, log+2
    .set before, log+4
    .set after, before+snapshot_size
    .set calls, after+snapshot_size
