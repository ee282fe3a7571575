# SVCDEPTH LOG: calls each DOS and BIOS service that QUORBEL.COM calls, with harmless arguments,
# on a stack of its own painted beforehand, and writes to LOG a line for each: "II AAAA DDDD", the
# interrupt and AX in hex, and how many bytes below the caller's SP the call changed, its own
# interrupt frame included. Each call is made twice, on two paints, and the lesser depth kept: a
# hardware interrupt that came during one of them is not the service's. A critical error met
# meanwhile (C: failing under DISKFAIL, say) adds "24 0000 DDDD": how far below the SP of the
# int 21h that met it the int 24h handler was entered; the handler answers Fail where the kernel
# allows it, else Ignore. The scratch files SVCDEPTH.TMP and SVCEND.COM in the current folder are
# deleted again; the screen is left in mode 3. Ends with 0; 254 when LOG cannot be written.

    .code16
    .text
    .globl main
main:
    movw $log_path, %di
    call next_word
    jc give_up
    movw $scratch_name, %dx     # a file to open, read, find and delete
    movw $dot, %si
    movw $1, %cx
    call save_file
    movw $end_name, %dx         # a program that ends at once, to load and execute
    movw $ends_at_once, %si
    movw $ends_at_once_size, %cx
    call save_file
    movw %cs, exec_block+4
    movw %cs, exec_block+8
    movw %cs, exec_block+12
    movb $0x24, %al
    movw $critical, %dx
    movw $old_critical, %di
    call hook_vector

    movw $services, %si
    movw $log, %di
1:  cmpw $0, (%si)
    je 2f
    pushw %si
    pushw %di
    movw (%si), %ax
    movw %ax, snippet
    movb $0xA5, %al
    call depth_of
    pushw %ax
    movb $0x5A, %al
    call depth_of
    popw %cx
    cmpw %cx, %ax               # the lesser of the two
    jbe 3f
    movw %cx, %ax
3:  popw %di
    popw %si
    movw %ax, %dx
    movb 2(%si), %al            # the interrupt
    movw 4(%si), %cx            # and AX as the call gave it
    call put_line
    addw $6, %si
    jmp 1b

2:  cmpw $0, critical_sp
    je 4f
    movw $probe_top - 2, %dx    # where the snippet's int 21h ran
    subw critical_sp, %dx
    movb $0x24, %al
    xorw %cx, %cx
    call put_line
4:  movw %di, log_end
    movw $old_critical, %di
    call unhook_vector
    movb $0x41, %ah             # AH=41h delete
    movw $end_name, %dx
    int $0x21
    movw log_end, %cx
    subw $log, %cx
    movw $log_path, %dx
    movw $log, %si
    call save_file
    jc give_up
    movw $0x4C00, %ax
    int $0x21

# depth_of: paints the probe stack with AL, calls the snippet on it, and gives in AX how many
# bytes below the snippet's SP changed.
depth_of:
    movb %al, paint
    movw $probe_stack, %di
    movw $probe_size, %cx
    rep stosb
    movw %sp, outer_sp
    cli
    movw $probe_top, %sp
    call *snippet
    cli
    movw %cs, %ax               # the snippet may have changed every register but CS
    movw %ax, %ss
    movw %cs:outer_sp, %sp
    movw %ax, %ds
    movw %ax, %es
    sti
    cld
    movb paint, %al
    movw $probe_stack, %di
    movw $probe_size, %cx
    repe scasb
    movw $0, %ax
    je 1f                       # nothing changed
    decw %di                    # the lowest byte changed
    movw $probe_top - 2, %ax
    subw %di, %ax
1:  ret

# put_line: appends "II AAAA DDDD" CR LF at DI: AL the interrupt, CX and DX in hex.
put_line:
    call put_hex2
    movb $0x20, (%di)
    incw %di
    movw %cx, %ax
    call put_hex4
    movb $0x20, (%di)
    incw %di
    movw %dx, %ax
    call put_hex4
    movw $0x0A0D, (%di)
    addw $2, %di
    ret

put_hex4:
    pushw %ax
    movb %ah, %al
    call put_hex2
    popw %ax
put_hex2:
    pushw %ax
    shrb $4, %al
    call put_digit
    popw %ax
put_digit:
    andb $0x0F, %al
    addb $0x30, %al
    cmpb $0x39, %al
    jbe 1f
    addb $7, %al
1:  movb %al, (%di)
    incw %di
    ret

# The int 24h handler: where the first one came in, and Fail where allowed, else Ignore.
critical:
    cmpw $0, %cs:critical_sp
    jne 1f
    movw %sp, %cs:critical_sp
1:  movb $3, %al
    testb $0x08, %ah
    jnz 2f
    movb $0, %al
    testb $0x20, %ah
    jnz 2f
    movb $3, %al
2:  iret

# The snippets: each loads what its service reads and calls it, pushing nothing before the int.
dos_version:
    movw $0x3000, %ax
    int $0x21
    ret
device_info:
    movw $0x4400, %ax
    movw $1, %bx
    int $0x21
    ret
write_out:
    movw $0x4000, %ax
    movw $1, %bx
    movw $1, %cx
    movw $dot, %dx
    int $0x21
    ret
direct_out:
    movw $0x0600, %ax
    movb $0x2E, %dl
    int $0x21
    ret
flush_keys:
    movw $0x0C00, %ax
    int $0x21
    ret
time_of_day:
    movw $0x2C00, %ax
    int $0x21
    ret
current_drive:
    movw $0x1900, %ax
    int $0x21
    ret
free_space:
    movw $0x3600, %ax
    movb $3, %dl                # C:
    int $0x21
    ret
current_directory:
    movw $0x4700, %ax
    movb $3, %dl
    movw $directory, %si
    int $0x21
    ret
set_dta:
    movw $0x1A00, %ax
    movw $dta, %dx
    int $0x21
    ret
find_first:
    movw $0x4E00, %ax
    xorw %cx, %cx
    movw $scratch_name, %dx
    int $0x21
    ret
find_on_c:
    movw $0x4E00, %ax
    xorw %cx, %cx
    movw $name_on_c, %dx
    int $0x21
    ret
open_read:
    movw $0x3D00, %ax
    movw $scratch_name, %dx
    int $0x21
    movw %ax, %cs:handle
    ret
read:
    movw $0x3F00, %ax
    movw %cs:handle, %bx
    movw $512, %cx
    movw $buffer, %dx
    int $0x21
    ret
close:
    movw $0x3E00, %ax
    movw %cs:handle, %bx
    int $0x21
    ret
delete:
    movw $0x4100, %ax
    movw $scratch_name, %dx
    int $0x21
    ret
disk_reset:
    movw $0x0D00, %ax
    int $0x21
    ret
extended_error:
    movw $0x5900, %ax
    xorw %bx, %bx
    int $0x21
    ret
resize:
    movw $0x4A00, %ax           # to the size the block has
    movw $image_paragraphs, %bx
    int $0x21
    ret
parse_name:
    movw $0x2901, %ax
    movw $parse_text, %si
    movw $fcb, %di
    int $0x21
    ret
load_and_execute:
    movw $0x4B00, %ax
    movw $end_name, %dx
    movw $exec_block, %bx
    movw %sp, %cs:snippet_sp    # DOS 2 keeps no register but CS:IP
    int $0x21
    cli
    movw %cs, %bx
    movw %bx, %ss
    movw %cs:snippet_sp, %sp
    sti
    ret
break_setting:
    movw $0x3300, %ax
    int $0x21
    movb %dl, %cs:break_kept
    ret
set_break_setting:
    movw $0x3301, %ax
    movb %cs:break_kept, %dl
    int $0x21
    ret
get_vector:
    movw $0x3523, %ax
    int $0x21
    movw %bx, %cs:vector
    movw %es, %cs:vector+2
    ret
set_vector:
    movw $0x2523, %ax           # the vector it had
    lds %cs:vector, %dx
    int $0x21
    ret
video_state:
    movw $0x0F00, %ax
    int $0x10
    ret
text_rows:
    movw $0x1130, %ax
    xorw %bx, %bx
    xorw %dx, %dx
    int $0x10
    ret
cursor:
    movw $0x0300, %ax
    xorw %bx, %bx
    int $0x10
    movw %cx, %cs:shape
    movw %dx, %cs:position
    ret
cursor_shape:
    movw $0x0100, %ax
    movw %cs:shape, %cx
    int $0x10
    ret
cursor_position:
    movw $0x0200, %ax
    xorw %bx, %bx
    movw %cs:position, %dx
    int $0x10
    ret
teletype:
    movw $0x0E2E, %ax
    movw $0x0007, %bx
    int $0x10
    ret
scroll_up:
    movw $0x0601, %ax
    movw $0x0700, %bx
    xorw %cx, %cx
    movw $0x184F, %dx
    int $0x10
    ret
set_page:
    movw $0x0500, %ax
    int $0x10
    ret
scan_lines:
    movw $0x1202, %ax
    movb $0x30, %bl
    int $0x10
    ret
set_mode:
    movw $0x0003, %ax
    int $0x10
    ret
font_8x14:
    movw $0x1111, %ax
    xorb %bl, %bl
    int $0x10
    ret
font_8x8:
    movw $0x1112, %ax
    xorb %bl, %bl
    int $0x10
    ret

    .data
# Each: the snippet, the interrupt, AX as the snippet gives it.
services:
    .word dos_version, 0x21, 0x3000
    .word device_info, 0x21, 0x4400
    .word write_out, 0x21, 0x4000
    .word direct_out, 0x21, 0x0600
    .word flush_keys, 0x21, 0x0C00
    .word time_of_day, 0x21, 0x2C00
    .word current_drive, 0x21, 0x1900
    .word free_space, 0x21, 0x3600
    .word current_directory, 0x21, 0x4700
    .word set_dta, 0x21, 0x1A00
    .word find_first, 0x21, 0x4E00
    .word find_on_c, 0x21, 0x4E00
    .word open_read, 0x21, 0x3D00
    .word read, 0x21, 0x3F00
    .word close, 0x21, 0x3E00
    .word delete, 0x21, 0x4100
    .word disk_reset, 0x21, 0x0D00
    .word extended_error, 0x21, 0x5900
    .word resize, 0x21, 0x4A00
    .word parse_name, 0x21, 0x2901
    .word load_and_execute, 0x21, 0x4B00
    .word break_setting, 0x21, 0x3300
    .word set_break_setting, 0x21, 0x3301
    .word get_vector, 0x21, 0x3523
    .word set_vector, 0x21, 0x2523
    .word video_state, 0x10, 0x0F00
    .word text_rows, 0x10, 0x1130
    .word cursor, 0x10, 0x0300
    .word cursor_shape, 0x10, 0x0100
    .word cursor_position, 0x10, 0x0200
    .word teletype, 0x10, 0x0E2E
    .word scroll_up, 0x10, 0x0601
    .word set_page, 0x10, 0x0500
    .word scan_lines, 0x10, 0x1202
    .word set_mode, 0x10, 0x0003
    .word font_8x14, 0x10, 0x1111
    .word font_8x8, 0x10, 0x1112
    .word set_mode, 0x10, 0x0003
    .word 0
scratch_name:
    .asciz "SVCDEPTH.TMP"
end_name:
    .asciz "SVCEND.COM"
name_on_c:
    .asciz "C:\\NO.TMP"
ends_at_once:
    movw $0x4C00, %ax
    int $0x21
    .set ends_at_once_size, . - ends_at_once
parse_text:
    .asciz "A:NAME.EXT"
dot:
    .ascii "."
empty_tail:
    .byte 0, 0x0D
    .balign 2
exec_block:                     # environment (0: a copy of ours), tail, FCB 1, FCB 2
    .word 0
    .word empty_tail, 0
    .word 0x5C, 0
    .word 0x6C, 0

    .bss
    .set probe_size, 2048
probe_stack:
    .skip probe_size
probe_top:
log_path:
    .skip 128
log:
    .skip 64 * 16
outer_sp:
    .skip 2
snippet:
    .skip 2
log_end:
    .skip 2
snippet_sp:
    .skip 2
critical_sp:
    .skip 2
handle:
    .skip 2
shape:
    .skip 2
position:
    .skip 2
vector:
    .skip 4
break_kept:
    .skip 1
paint:
    .skip 1
old_critical:
    .skip 5
directory:
    .skip 64
dta:
    .skip 43
fcb:
    .skip 37
buffer:
    .skip 512
