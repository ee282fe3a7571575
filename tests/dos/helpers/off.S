# OFF CODE: writes the disk buffers out (0Dh), then powers the QEMU guest off with CODE at
# port F4h (the isa-debug-exit device: QEMU ends with status CODE x 2 + 1).

    .code16
    .text
    .globl main
main:
    call next_number
    pushw %ax
    movb $0x0D, %ah
    int $0x21
    popw %ax
    outb %al, $0xF4
    movw $0x4C00, %ax
    int $0x21
