# KEYFEED KEYS PROGRAM [TAIL]: runs PROGRAM with TAIL and puts key words into the BIOS keyboard
# buffer while it runs. KEYS is a comma-separated list of TICKS:KEY, KEY a key word in hex
# (scan code, character): TICKS timer ticks after the start (0: before PROGRAM starts), or,
# written +TICKS, that many ticks after the flush of PROGRAM's first AH=0Ch call (flush and
# read a key), or, written =, at the entry of PROGRAM's first call that reads a key (01h, 07h,
# 08h, 0Ah, 06h with DL=FFh, or 0Ch with one of them), before anything of it runs: a key typed
# just before that read, or, written ~, inside a pause: once PROGRAM has written (02h, 06h, 09h or
# 40h), the timer runs 256 times as fast (the BIOS still sees its own ticks) and the key goes in
# at the second fast tick in a row, a fifth of a millisecond apart, that finds PROGRAM's own code
# running with no DOS call between them (one that finds none before PROGRAM's first read is
# dropped, and the keys after it go on). KEY written ! is Ctrl-Break pressed, as the BIOS takes
# it: the buffer emptied, the word 0000h put in, then int 1Bh, through which a real kernel
# learns of the break.
# KEYFEED ends once PROGRAM has ended and every key that can still come has gone in, with
# PROGRAM's return code; 254 when PROGRAM cannot start, 252 when a ~ key found no pause.

    .code16
    .text
    .globl main
main:
    call skip_blanks
    movw $keys, %di
1:  xorw %dx, %dx               # one entry: [+]ticks, = or ~, colon, key word
    cmpb $0x3D, (%si)
    jne 7f
    incw %si
    movw $at_read, %dx
    jmp 2f
7:  cmpb $0x7E, (%si)
    jne 8f
    incw %si
    movw $in_pause, %dx
    movb $1, pause_wanted
    jmp 2f
8:  cmpb $0x2B, (%si)
    jne 2f
    incw %si
    movw $after_flush, %dx
2:  pushw %dx
    call parse_dec
    popw %dx
    orw %dx, %ax
    movw %ax, (%di)
    cmpb $0x3A, (%si)
    jne give_up
    incw %si
    xorw %ax, %ax
    cmpb $0x21, (%si)
    jne 4f
    incw %si
    orw $pressed, (%di)
    jmp 5f
4:  call parse_hex
5:  movw %ax, 2(%di)
    addw $4, %di
    cmpw $keys_end, %di
    jae give_up
    cmpb $0x2C, (%si)           # a comma: another entry follows
    jne 3f
    incw %si
    jmp 1b
3:  movw %di, last_key
    call read_program

    cli
    call feed_due_keys          # the keys for tick 0
    sti
    movb $0x1C, %al             # the timer tick, then DOS
    movw $tick, %dx
    movw $old_tick, %di
    call hook_vector
    movb $0x21, %al
    movw $dos, %dx
    movw $old_dos, %di
    call hook_vector
    movb $0x08, %al             # the timer's own interrupt, for the fast ticks
    movw $fast_tick, %dx
    movw $old_timer, %di
    call hook_vector

    call run_child
    pushf
    pushw %ax
    call timer_at_its_pace
4:  movw next_key, %si          # wait for the keys still due
    cmpw last_key, %si
    jae 5f
    testw $in_pause, (%si)      # a pause can no longer come
    jz 8f
    movb $1, pause_missed
    jmp 5f
8:  testw $at_read, (%si)       # keys for a read that never came are dropped
    jz 7f
    cmpb $0, read_seen
    je 5f
7:  testw $after_flush, (%si)
    jz 6f
    cmpb $0, flushed            # keys after a flush that never came are dropped
    je 5f
6:  sti
    hlt
    jmp 4b
5:  movw $old_timer, %di
    call unhook_vector
    movw $old_tick, %di
    call unhook_vector
    movw $old_dos, %di
    call unhook_vector
    popw %ax
    popf
    jc 9f
    cmpb $0, pause_missed
    je 9f
    movb $252, %al
9:  jmp end_with_code

# The DOS entry: the first AH=0Ch call starts the clock of the +TICKS keys. Its flush is made
# first, as a call of its own (AL=0), and the clock starts once that has returned; the function
# AL names then follows as a call of its own. In the one call a tick could come between the
# entry and the flush on a loaded host, so that the flush took the key meant for the read.
dos:
    movb $0, %cs:in_own_code    # no pause goes on across a call
    cmpb $0, %cs:pause_wanted
    je 4f
    call writing
    jne 4f
    call timer_fast
4:  cmpb $0, %cs:read_seen
    jne 3f
    call reading
    jne 3f
    movb $1, %cs:read_seen      # the = keys go in before anything of the read runs
    call feed_keys_kept
3:  cmpb $0x0C, %ah
    jne 1f
    cmpb $0, %cs:flushed
    jne 1f
    pushw %ax
    movw $0x0C00, %ax           # AX=0C00h: the flush alone
    pushf
    lcall *%cs:old_dos
    movw %cs:ticks, %ax
    movw %ax, %cs:flush_tick
    movb $1, %cs:flushed
    popw %ax
    cmpb $0x01, %al             # a reading function (01h, 06h, 07h, 08h, 0Ah) goes on alone
    je 2f
    cmpb $0x06, %al
    jb 1f
    cmpb $0x08, %al
    jbe 2f
    cmpb $0x0A, %al
    jne 1f
2:  movb %al, %ah
1:  ljmp *%cs:old_dos

# reading: ZF set when the DOS call of AX (and DL) reads a key: 01h, 07h, 08h, 0Ah, 06h with
# DL=FFh, or 0Ch with one of those in AL.
reading:
    pushw %ax
    cmpb $0x0C, %ah
    jne 1f
    movb %al, %ah
1:  cmpb $0x06, %ah
    jne 2f
    cmpb $0xFF, %dl
    jmp 3f
2:  cmpb $0x01, %ah
    je 3f
    cmpb $0x07, %ah
    je 3f
    cmpb $0x08, %ah
    je 3f
    cmpb $0x0A, %ah
3:  popw %ax
    ret

# writing: ZF set when the DOS call of AX (and DL) writes: 02h, 06h with DL other than FFh,
# 09h, 40h.
writing:
    cmpb $0x02, %ah
    je 1f
    cmpb $0x09, %ah
    je 1f
    cmpb $0x40, %ah
    je 1f
    cmpb $0x06, %ah
    jne 1f
    cmpb $0xFF, %dl
    je 2f
    cmpb %dl, %dl               # ZF set
1:  ret
2:  cmpb $0, %ah                # ZF clear (AH is 06h)
    ret

# timer_fast: at the first write, the timer 256 times as fast, watching the code of the caller
# (CS above our return address and the caller's IP, as the DOS entry calls this). Every register
# but the flags kept.
timer_fast:
    cmpb $0, %cs:fast
    jne 1f
    pushw %bp
    movw %sp, %bp
    pushw %ax
    movw 6(%bp), %ax
    movw %ax, %cs:watched_cs
    pushf
    cli
    movb $1, %cs:fast
    movb $0x36, %al             # PIT channel 0, low then high byte, mode 3
    outb %al, $0x43
    movb $0x00, %al             # divisor 256
    outb %al, $0x40
    movb $0x01, %al
    outb %al, $0x40
    popf
    popw %ax
    popw %bp
1:  ret

# timer_at_its_pace: the timer's own divisor (65536) back. AX kept.
timer_at_its_pace:
    pushw %ax
    pushf
    cli
    cmpb $0, %cs:fast
    je 1f
    movb $0, %cs:fast
    movb $0x36, %al
    outb %al, $0x43
    movb $0x00, %al
    outb %al, $0x40
    outb %al, $0x40
1:  popf
    popw %ax
    ret

# The timer's interrupt. Fast, it watches for a pause, and goes on to the previous handler at
# every 256th tick (ending the others itself), so that the BIOS counts its ticks as ever.
fast_tick:
    cmpb $0, %cs:fast
    je 4f
    pushw %ax
    pushw %bp
    movw %sp, %bp
    movw 6(%bp), %ax            # the CS of the code it interrupted
    cmpw %cs:watched_cs, %ax
    je 1f
    movb $0, %cs:in_own_code
    jmp 3f
1:  cmpb $0, %cs:in_own_code
    jne 2f
    movb $1, %cs:in_own_code    # the first tick in it: one more in a row makes a pause
    jmp 3f
2:  movb $1, %cs:pause_seen
    call feed_keys_kept
    call timer_at_its_pace
3:  decb %cs:fast_ticks
    popw %bp
    jz 5f
    movb $0x20, %al             # the end of interrupt, to the PIC
    outb %al, $0x20
    popw %ax
    iret
5:  popw %ax
4:  ljmp *%cs:old_timer

# The timer tick: count it, feed the keys that are due, go on to the previous handler.
tick:
    incw %cs:ticks
    call feed_keys_kept
    ljmp *%cs:old_tick

# feed_keys_kept: feed_due_keys from within a handler: every register it uses kept.
feed_keys_kept:
    pushw %ax
    pushw %bx
    pushw %cx
    pushw %si
    pushw %ds
    movw %cs, %ax
    movw %ax, %ds
    call feed_due_keys
    popw %ds
    popw %si
    popw %cx
    popw %bx
    popw %ax
    ret

# feed_due_keys: puts every key whose tick has come into the BIOS buffer (DS = this segment).
feed_due_keys:
1:  movw next_key, %si
    cmpw last_key, %si
    jae 3f
    movw (%si), %bx
    movw ticks, %ax
    testw $in_pause, %bx
    jz 9f
    cmpb $0, pause_seen
    jne 10f
    cmpb $0, read_seen
    je 3f
    movb $1, pause_missed       # a read came first: dropped, and the keys after it go on
    addw $4, next_key
    jmp 1b
10: xorw %ax, %ax               # due from the pause on
    jmp 5f
9:  testw $at_read, %bx
    jz 8f
    cmpb $0, read_seen
    je 3f
    xorw %ax, %ax               # due from the read on
    jmp 5f
8:  testw $after_flush, %bx
    jz 5f
    cmpb $0, flushed
    je 3f
    subw flush_tick, %ax
5:  andw $~(after_flush | pressed | at_read | in_pause), %bx
    cmpw %bx, %ax
    jb 3f
    movw 2(%si), %ax
    movb 1(%si), %cl            # the marks
    addw $4, next_key
    pushw %ds
    movw $0x40, %bx             # BIOS data: head at 1Ah, tail at 1Ch, bounds at 80h and 82h
    movw %bx, %ds
    testb $pressed >> 8, %cl
    jz 6f
    movw 0x1A, %bx
    movw %bx, 0x1C
6:  movw 0x1C, %bx
    movw %bx, %si
    addw $2, %si
    cmpw 0x82, %si
    jb 2f
    movw 0x80, %si
2:  cmpw 0x1A, %si              # full: the key is lost, as a typed one would be
    je 4f
    movw %ax, (%bx)
    movw %si, 0x1C
4:  testb $pressed >> 8, %cl
    jz 7f
    int $0x1B
7:  popw %ds
    jmp 1b
3:  ret

    .set after_flush, 0x8000    # the marks of a +TICKS entry and of Ctrl-Break pressed
    .set pressed, 0x4000
    .set at_read, 0x2000        # an = entry
    .set in_pause, 0x1000       # a ~ entry

    .data
next_key:
    .word keys

    .bss
ticks:
    .skip 2
flush_tick:
    .skip 2
flushed:
    .skip 1
read_seen:
    .skip 1
pause_wanted:                   # a ~ entry was given
    .skip 1
fast:                           # the timer runs fast
    .skip 1
fast_ticks:                     # counts down to the next tick of the BIOS's own
    .skip 1
in_own_code:                    # the last fast tick found the watched code, no DOS call since
    .skip 1
pause_seen:
    .skip 1
pause_missed:
    .skip 1
    .balign 2
watched_cs:
    .skip 2
last_key:
    .skip 2
old_tick:                       # the hooks of int 1Ch and 21h (hook_vector)
    .skip 5
old_dos:
    .skip 5
old_timer:
    .skip 5
keys:
    .skip 64
keys_end:
