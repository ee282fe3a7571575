# ENVRUN FILE PROGRAM [TAIL]: runs PROGRAM with TAIL and, for its environment, the bytes of
# FILE (entries ended by a zero, then one more zero). Ends with PROGRAM's return code; 254
# when FILE cannot be read or PROGRAM cannot be started.

    .code16
    .text
    .globl main
main:
    movw $program_path, %di     # FILE whole into the block; its name makes way for PROGRAM's
    movw $environment_size, %cx
    movw $environment, %dx
    call read_tail_file
    jc give_up
    call read_program
    movw $environment, %ax
    jmp run_with_environment_at

    .bss
    .balign 16
    .set environment_size, 1024
environment:
    .skip environment_size
