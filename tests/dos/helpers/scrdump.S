# SCRDUMP FILE [B]: writes the text screen to FILE: a 16-byte header (video mode, columns, rows,
# page, cursor row and column, cursor start and end line, page offset, video segment, keys
# waiting in the BIOS buffer, equipment byte, FFh when DOS has standard input waiting, the
# character height in scan lines from the BIOS data at 0040:0085), then
# rows x columns cells of character and attribute from the start of the displayed page.
# The rows are those int 10h 1130h answers; with B, those of the BIOS data byte 0040:0084
# (DOSBox's EGA answers 25 rows to 1130h in any mode).

    .code16
    .text
    .globl main
main:
    movw $path, %di
    call next_word
    jc fail

    movb $0x0F, %ah             # AH=0Fh: AL mode, AH columns, BH page
    int $0x10
    movb %al, header+0
    movb %ah, header+1
    movb %bh, header+3

    movb $25, header+2          # rows: 25 where the BIOS does not answer 1130h
    call skip_blanks
    cmpb $0x42, (%si)
    jne 0f
    pushw %ds
    movw $0x40, %ax             # BIOS data 0040:0084: rows - 1
    movw %ax, %ds
    movb 0x84, %dl
    popw %ds
    incb %dl
    movb %dl, header+2
    jmp 1f
0:  pushw %bp
    movw $0x1130, %ax           # AX=1130h font information: DL rows - 1
    movb $0, %bh
    xorb %dl, %dl
    int $0x10
    popw %bp
    pushw %ds
    popw %es
    testb %dl, %dl
    jz 1f
    incb %dl
    movb %dl, header+2
1:
    movb $0x03, %ah             # AH=03h cursor of page BH: DH row, DL column, CH/CL shape
    movb header+3, %bh
    int $0x10
    movb %dh, header+4
    movb %dl, header+5
    movb %ch, header+6
    movb %cl, header+7

    pushw %ds
    movw $0x40, %ax             # BIOS data area
    movw %ax, %ds
    movw 0x4E, %dx              # offset of the displayed page
    movb 0x10, %cl              # equipment byte
    movb 0x85, %ch              # character height
    movw 0x1C, %ax              # keys waiting: (tail - head) mod buffer size, in words
    subw 0x1A, %ax
    jae 2f
    addw 0x82, %ax
    subw 0x80, %ax
2:  shrw $1, %ax
    popw %ds
    movw %dx, header+8
    movb %al, header+12
    movb %cl, header+13
    movb %ch, header+15
    movw $0xB800, %ax
    cmpb $7, header+0           # mode 7 lives at B000h
    jne 3f
    movw $0xB000, %ax
3:  movw %ax, header+10

    movb $0x0B, %ah             # AH=0Bh: AL FFh when a character waits on standard input
    int $0x21
    movb %al, header+14

    movw $path, %dx             # FILE
    call create_file
    jc fail
    movb $0x40, %ah             # AH=40h write the header
    movw $16, %cx
    movw $header, %dx
    int $0x21
    movb header+1, %al          # the cells: columns x rows x 2 bytes
    mulb header+2
    shlw $1, %ax
    movw %ax, %cx
    movw header+8, %dx
    pushw %ds
    movw header+10, %ax
    movw %ax, %ds
    call write_close
    popw %ds
    movw $0x4C00, %ax
    int $0x21
fail:
    movw $0x4C01, %ax
    int $0x21

    .bss
header:
    .skip 16
path:
    .skip 128
