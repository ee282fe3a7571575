# TAILRUN FILE PROGRAM: runs PROGRAM with the bytes of FILE, at most 127 and unchanged, as its
# command tail (a CR after them when there is room), so that a tail can hold what no batch line
# passes: control bytes, redirection signs, trailing blanks. Ends with PROGRAM's return code;
# 254 when FILE cannot be read or PROGRAM cannot be started.

    .code16
    .text
    .globl main
main:
    movw $program_path, %di     # at most 127 bytes of FILE, after the count byte
    movw $127, %cx
    movw $program_tail+1, %dx
    call read_tail_file
    jc give_up
    movb %al, program_tail      # the count: every byte read
    movw %ax, %di
    cmpw $127, %di              # a CR after the bytes when the tail has room for it
    jae 1f
    movb $0x0D, program_tail+1(%di)
1:  movw $program_path, %di     # PROGRAM, run with that tail
    call next_word
    jc give_up
    call run_child
    jmp end_with_code
