# CURSOR ROW COLUMN START END [TEXT]: sets the cursor shape (start and end line), writes TEXT
# at ROW and COLUMN (from 0) in white on blue, and leaves the cursor at ROW and COLUMN.

    .code16
    .text
    .globl main
main:
    call next_number
    movb %al, row
    call next_number
    movb %al, column
    call next_number
    movb %al, shape_start
    call next_number
    movb %al, shape_end

    movb $0x01, %ah             # AH=01h cursor shape: CH start line, CL end line
    movb shape_start, %ch
    movb shape_end, %cl
    int $0x10

    movb $0x0F, %ah             # AH=0Fh: BH the displayed page
    int $0x10
    movb row, %dh
    movb column, %dl
    cmpb $0x20, (%si)           # one blank, then the text
    jne 2f
    incw %si
1:  movb (%si), %al
    cmpb $0x0D, %al
    je 2f
    movb $0x02, %ah             # AH=02h cursor to DH, DL on page BH
    int $0x10
    movb $0x09, %ah             # AH=09h AL once in attribute BL
    movb $0x1F, %bl
    movw $1, %cx
    int $0x10
    incb %dl
    incw %si
    jmp 1b
2:  movb $0x02, %ah
    movb row, %dh
    movb column, %dl
    int $0x10
    movw $0x4C00, %ax
    int $0x21

    .bss
row:
    .skip 1
column:
    .skip 1
shape_start:
    .skip 1
shape_end:
    .skip 1
