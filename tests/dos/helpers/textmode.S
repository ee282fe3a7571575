# TEXTMODE MODE [8]: sets video mode MODE (decimal) and, with 8, loads the 8x8 font after it:
# 43 rows on EGA, 50 on VGA.

    .code16
    .text
    .globl main
main:
    call next_number
    xorb %ah, %ah               # AH=00h set video mode AL
    int $0x10
    call skip_blanks
    cmpb $0x38, (%si)
    jne 1f
    movw $0x1112, %ax           # AX=1112h the 8x8 font, rows recounted; BL=0 font block
    xorb %bl, %bl
    int $0x10
1:  movw $0x4C00, %ax
    int $0x21
