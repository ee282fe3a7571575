# WAIT [N]: waits until the BIOS timer tick count has changed N times (once without N), so
# that the next program sees a later time of day.

    .code16
    .text
    .globl main
main:
    call next_number
    testw %ax, %ax
    jnz 1f
    incw %ax
1:  movw %ax, %cx
    movw $0x40, %ax             # BIOS data: tick count at 6Ch
    movw %ax, %es
2:  movw %es:0x6C, %dx
3:  sti
    hlt
    cmpw %es:0x6C, %dx
    je 3b
    loop 2b
    movw $0x4C00, %ax
    int $0x21
