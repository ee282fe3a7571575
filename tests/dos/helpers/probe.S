# PROBE: an interpreter stand-in for COMSPEC. It appends a 512-byte record of how it was started
# to C:\PROBE.LOG (layout in tests/dos/probe_log.py), then runs the real interpreter (PROBECMD,
# or else Z:\COMMAND.COM) with the same command tail and ends with its return code.
# PROBEDO holds letters for what else it does:
#   B  switches Ctrl-Break checking on before the interpreter runs
#   L  for a DIR command, copies C:\LISTING.DAT to RANDOM instead of running the interpreter
#   X  runs no interpreter
#   N  for a command other than DIR, runs no interpreter (only the record is made)
#   S  after the interpreter, before any mode set: 400 scan lines for the text modes (VGA), as
#      a program that set its own mode may leave them
#   M  after the interpreter: video mode 3 in 350 scan lines (25 rows of the 8x14 font), as a
#      program made for an EGA may leave it; a VGA keeps the 350 lines for the next mode set
#   A  after the interpreter: video mode 1 (40 columns)
#   R  after the interpreter: 50 rows (the 8x8 font)
#   P  after the interpreter: display page 1
#   E  after the interpreter: another display adapter in the equipment byte
#   T  at the end: stays resident with 40h paragraphs of its block and its environment, as a
#      resident program that a command loads does; those blocks lie right above its parent's.
#      The environment is filled with the guard byte 0A5h first, for CHAIN to count.

    .code16
    .set resident_paragraphs, 0x40
    .set guard_byte, 0xA5           # what CHAIN counts
    .text
    .globl main
main:
    movw $0x5250, record+0
    movw $0x3300, %ax           # AX=3300h: DL the Ctrl-Break checking
    int $0x21
    movb %dl, record+2
    movb $0x0F, %ah             # AH=0Fh: AL video mode, BH page
    int $0x10
    movb %al, record+3
    movb $0x03, %ah             # AH=03h cursor of page BH: DH row, DL column, CH/CL shape
    int $0x10
    movw %dx, record+20
    movw %cx, record+22
    movw %cs, record+4
    movb $0x48, %ah             # AH=48h with BX=FFFFh: BX the largest free block
    movw $0xFFFF, %bx
    int $0x21
    movw %bx, record+8
    movw 0x16, %ax              # PSP:16h the parent's PSP, and the size of its block
    movw %ax, record+10
    decw %ax
    movw %ax, %es
    movw %es:3, %ax
    movw %ax, record+12
    movw 0x2C, %ax              # the size of our environment block
    decw %ax
    movw %ax, %es
    movw %es:3, %ax
    movw %ax, record+14
    movw block_given, %ax       # the block DOS gave us, before start-up shrank it
    movw %ax, record+6
    pushw %ds
    movw $0x40, %ax
    movw %ax, %ds
    movw 0x6C, %ax              # BIOS tick count
    movw 0x6E, %dx
    popw %ds
    movw %ax, record+16
    movw %dx, record+18

    pushw %ds
    popw %es
    movw $0x80, %si             # the command tail and the two FCBs as DOS set them
    movw $record+32, %di
    movw $128, %cx
    rep movsb
    movw $0x5C, %si
    movw $32, %cx
    rep movsb
    call parse_like_exec
    call copy_environment
    movw $record+224, %di       # the vectors as the interpreter would find them
    call copy_vectors

    movw $actions_name, %si
    movw $actions, %di
    movw $16, %cx
    call env_copy
    movw $interpreter_name, %si
    movw $interpreter, %di
    movw $64, %cx
    call env_copy

    movb $0x42, %al
    call wanted
    jne 1f
    movw $0x3301, %ax           # AX=3301h: checking on
    movb $1, %dl
    int $0x21
1:
    movw $log_name, %dx         # the record, before anything runs
    call open_append
    jc 2f
    movw $512, %cx
    movw $record, %dx
    call write_close
2:
    movb $0x58, %al
    call wanted
    je done
    movb $0x4C, %al
    call wanted
    jne 3f
    call is_dir_command
    jne 3f
    call write_listing
    jmp done
3:
    movb $0x4E, %al
    call wanted
    jne 8f
    call is_dir_command
    jne done
8:
    xorw %ax, %ax               # a copy of our environment, our own tail and FCBs as given to us
    movw $interpreter, %dx
    movw $0x80, %bx
    call run_program
    jc 4f
    movb %al, return_code
4:
    movb $0x53, %al
    call wanted
    jne 9f
    movw $0x1202, %ax           # AX=1202h BL=30h: 400 scan lines from the next mode set on
    movb $0x30, %bl
    int $0x10
9:  movb $0x4D, %al
    call wanted
    jne 10f
    movw $0x1201, %ax           # AX=1201h BL=30h: 350 scan lines from the next mode set on
    movb $0x30, %bl
    int $0x10
    movw $0x0003, %ax           # AH=00h set video mode 3
    int $0x10
10: movb $0x41, %al
    call wanted
    jne 5f
    movw $0x0001, %ax           # AH=00h set video mode 1
    int $0x10
5:  movb $0x52, %al
    call wanted
    jne 6f
    movw $0x1112, %ax           # AX=1112h the 8x8 font: 50 rows on VGA
    movb $0, %bl
    int $0x10
6:  movb $0x50, %al
    call wanted
    jne 7f
    movw $0x0501, %ax           # AX=0501h display page 1
    int $0x10
7:  movb $0x45, %al
    call wanted
    jne done
    pushw %ds
    movw $0x40, %ax             # equipment byte 0040:0010, bits 4 and 5: the display adapter
    movw %ax, %ds
    xorb $0x30, 0x10
    popw %ds
done:
    movb $0x54, %al
    call wanted
    jne 1f
    movw 0x2C, %ax              # the environment, no longer needed, filled with the guard byte
    decw %ax
    movw %ax, %es
    movw %es:3, %cx
    shlw $4, %cx
    incw %ax
    movw %ax, %es
    xorw %di, %di
    movb $guard_byte, %al
    rep stosb
    movw $4, %bx                # its standard handles closed, as a resident program closes them:
2:  movb $0x3E, %ah             # a real kernel's file table keeps an entry for each one left open
    int $0x21
    decw %bx
    jns 2b
    movw $resident_paragraphs, %dx  # AH=31h stay resident: DX paragraphs of the block kept
    movb $0x31, %ah
    movb return_code, %al
    int $0x21
1:  movb $0x4C, %ah
    movb return_code, %al
    int $0x21

# wanted: ZF set when the letter in AL is in PROBEDO.
wanted:
    movw $actions, %si
1:  movb (%si), %ah
    testb %ah, %ah
    jz 2f
    incw %si
    cmpb %al, %ah
    jne 1b
    ret
2:  cmpb $1, %ah                # clears ZF
    ret

# is_dir_command: ZF set when the command text after "/C " begins with DIR.
is_dir_command:
    call command_text
    movw (%si), %ax
    andw $0xDFDF, %ax           # upper case
    cmpw $0x4944, %ax
    jne 1f
    movb 2(%si), %al
    andb $0xDF, %al
    cmpb $0x52, %al
1:  ret

# command_text: SI on the command text, after the switch "/C" and one blank.
command_text:
    movw $0x81, %si
    call skip_blanks
    cmpb $0x2F, (%si)
    jne 1f
    addw $2, %si
    cmpb $0x20, (%si)
    jne 1f
    incw %si
1:  ret

# parse_like_exec: three parses of the command text with AH=29h, as a program starting the
# interpreter fills its two FCBs: the first skipping leading separators, each going on where
# the last stopped, the first two into FCB 1 and the third into FCB 2.
parse_like_exec:
    call command_text
    movw $record+192, %di
    movw $0x2901, %ax
    int $0x21
    movw $record+192, %di
    movw $0x2900, %ax
    int $0x21
    movw $record+208, %di
    movw $0x2900, %ax
    int $0x21
    ret

# copy_environment: the first 256 bytes of the environment block into the record.
copy_environment:
    pushw %ds
    movw 0x2C, %ds
    xorw %si, %si
    movw $record+256, %di
    movw $256, %cx
    rep movsb
    popw %ds
    ret

# write_listing: C:\LISTING.DAT copied to RANDOM in the current directory.
write_listing:
    movw $listing_name, %di
    call open_file
    jc 3f
    movw %bx, source
    movw $random_name, %dx
    call create_file
    jc 3f
    movw %bx, target
1:  movb $0x3F, %ah             # AH=3Fh read
    movw source, %bx
    movw $buffer_size, %cx
    movw $buffer, %dx
    int $0x21
    jc 2f
    testw %ax, %ax
    jz 2f
    movw %ax, %cx
    movb $0x40, %ah             # AH=40h write
    movw target, %bx
    int $0x21
    jmp 1b
2:  movb $0x3E, %ah
    movw target, %bx
    int $0x21
    movb $0x3E, %ah
    movw source, %bx
    int $0x21
3:  ret

    .data
actions_name:
    .asciz "PROBEDO="
interpreter_name:
    .asciz "PROBECMD="
interpreter:
    .asciz "Z:\\COMMAND.COM"
    .skip 64 - (. - interpreter)
log_name:
    .asciz "C:\\PROBE.LOG"
listing_name:
    .asciz "C:\\LISTING.DAT"
random_name:
    .asciz "RANDOM"

    .bss
return_code:
    .skip 1
source:
    .skip 2
target:
    .skip 2
actions:
    .skip 16
record:
    .skip 512
    .set buffer_size, 512
buffer:
    .skip buffer_size
