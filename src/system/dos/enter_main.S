# The start-up's second half, in the resident code: once the start-up code has run, its bytes are
# cleared to become the data first used after start-up (link.ld lays that data over them), and the
# main sequence is entered. start.S jumps here; nothing returns.

    .code16
    .text

    .globl run_main_sequence
run_main_sequence:
    movw $after_start_begin, %di
    movw $after_start_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    call main_sequence          # does not return
