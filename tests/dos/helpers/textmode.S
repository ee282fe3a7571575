# TEXTMODE MODE [FONT [LINES]]: sets video mode MODE (decimal); with FONT 8 loads the 8x8 font
# after it (43 rows on EGA, 50 on VGA), with FONT 14 the 8x14 font (28 rows on VGA). LINES 200,
# 350 or 400 selects that many scan lines before the mode set (VGA only): 350 with FONT 8 gives
# 43 rows on a VGA.

    .code16
    .text
    .globl main
main:
    call next_number
    movb %al, mode
    call next_number
    movb %al, font
    call next_number
    movw %ax, %dx
    movb $0, %al                # AX=1200h BL=30h: 200 scan lines, 1201h 350, 1202h 400
    cmpw $200, %dx
    je 1f
    incb %al
    cmpw $350, %dx
    je 1f
    incb %al
    cmpw $400, %dx
    jne 2f
1:  movb $0x12, %ah
    movb $0x30, %bl
    int $0x10
2:  movb mode, %al
    xorb %ah, %ah               # AH=00h set video mode AL
    int $0x10
    movw $0x1112, %ax           # AX=1112h the 8x8 font, rows recounted; BL=0 font block
    cmpb $8, font
    je 3f
    movw $0x1111, %ax           # AX=1111h the 8x14 font
    cmpb $14, font
    jne 4f
3:  xorb %bl, %bl
    int $0x10
4:  movw $0x4C00, %ax
    int $0x21

    .bss
mode:
    .skip 1
font:
    .skip 1
