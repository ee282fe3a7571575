# The front of QUORBEL.COM: it makes room for the program's image, moves the decoder up out of the
# way, and unpacks the image in place at 100h, from its last byte down. Plain 8086 code, so that
# the program's own CPU test, in the image, is reached on any CPU.
#
# File:   [jump][the image's first bytes, in place][stream][head][decoder]    loaded at 100h
# Run:    [jump][in place][stream being read ... image being written][decoder][stack]
# The packed form is lz.h's. The jump takes the place of the image's own first three bytes, which
# begin with a jump too: the head writes the image's two bytes after it. The packer fills in the
# 1234h words, each marked by the symbol "field" gives it (layout.h names them), and the head is
# laid behind the stream, so that the words that name places in it are the packer's too.

    .code16
    .arch i8086

    # field NAME: the word just assembled is one the packer fills in, found by NAME in the map.
    .macro field name
    .globl \name
    .set \name, . - 2
    .endm

    .section .entry, "ax"
    .globl _start
_start:
    .byte 0xE9                  # jmp near: to the head, behind the stream
    .word 0x1234
    field stub_entry_jump

    .section .head, "ax"
    .globl stub_head_begin
stub_head_begin:
    movb $0x30, %ah             # AH=30h get version: DOS 1 has no 4Ah and no 4Ch
    int $0x21
    cmpb $2, %al
    jae 1f
    int $0x20                   # DOS 1: end, nothing printed
1:  movw 2, %ax                 # PSP:02h, the segment just past the block
    movw %cs, %dx
    subw %dx, %ax
    cmpw $0x1234, %ax           # paragraphs the unpacking and the image need
    field stub_need_check
    jae 2f
    # A block this short has the kernel's start frame on the file's last bytes: refuse it, as a
    # block grown after the frame was written would still hold those spoilt bytes.
    cmpw $0x1234, %ax           # paragraphs of the file and 64 bytes beyond it
    field stub_tight_check
    jb out_of_memory
    movb $0x4A, %ah             # AH=4Ah: grow the block in place (ES = the PSP)
    movw $0x1234, %bx
    field stub_grow_to
    int $0x21
    jc out_of_memory
2:  movw $0x1234, %sp           # the top of what the block is made to hold
    field stub_stack_top
    movw $0x1234, 0x101         # the image's own bytes after the jump
    field stub_image_word
    std                         # the decoder up behind the image, from its last word down
    movw $0x1234, %si
    field stub_move_source_last
    movw $0x1234, %di
    field stub_move_target_last
    movw $0x1234, %cx
    field stub_move_count
    rep movsw
    movw $0x1234, %si           # the stream's last byte, read first
    field stub_stream_last
    movw $0x1234, %di           # the image's last byte, written first
    field stub_image_last
    movw $0x100, %ax            # the decoder returns into the image
    pushw %ax
    lodsb                       # the first bit byte: its bits, then a 1, then zeros
    .byte 0xE9                  # jmp near: to the decoder, moved
    .word 0x1234
    field stub_decoder_jump

out_of_memory:                  # as the image's own start-up says it, with status 255
    movw $0x1234, %si
    field stub_text
3:  lodsb
    testb %al, %al
    jz 4f
    movb %al, %dl
    movb $0x06, %ah
    int $0x21
    jmp 3b
4:  movw $0x4CFF, %ax
    int $0x21
    .globl stub_text_begin
stub_text_begin:
    .ascii "Out of memory\0"

    # The decoder: position-independent, run where it was moved, with DF set. SI = the next
    # stream byte, DI = the next output byte, both going down; AL = the bit byte: the bits not
    # yet read, from its top, then a 1, then zeros; BP = the last offset plus 255; CX = 0 at
    # the start (after the move) and after each string copy. The stream begins and ends with a
    # literal run; a match falls through into the choice after it, so that no jump closes the
    # loop.
    .section .decoder, "ax"
    .globl stub_decoder_begin
stub_decoder_begin:
literals:
    incw %cx                    # CX is 0 after every string copy
    addb %al, %al
    jnc 1f                      # 0 with bits left: a run of 1
    call gamma_more
1:  rep movsb
    cmpw %di, %si               # the stream ends where the bytes still to write lie in place
    je end
    addb %al, %al               # 0: a match at a new offset, 1: at the last offset
    jnz 2f
    lodsb
    adcb %al, %al
2:  jc last_offset
new_offset:
    incw %cx                    # its high byte, plus one
    addb %al, %al
    jnc 1f
    call gamma_more
1:  movb %cl, %ch             # CX = 257 times it, then its low byte in place of the high
    movb (%si), %cl             # byte's copy: the offset plus 255
    decw %si
    movw %cx, %bp
last_offset:
    movw $1, %cx                # the length less one
    addb %al, %al
    jnc 1f
    call gamma_more
1:  movw %si, %dx
    leaw -255(%bp,%di), %si
    movsb
    rep movsb
    movw %dx, %si
after_match:                    # 0: literals, 1: a match at a new offset
    addb %al, %al
    jnc literals
    jnz new_offset
    lodsb
    adcb %al, %al
    jc new_offset
    jmp literals
end:
    cld
    ret

    # An interleaved Elias gamma code, 1 before each digit and 0 after the last, into CX = 1 and
    # on: each site shifts its first bit out itself, and calls here when it is not a 0 with bits
    # left, with CF and ZF as that shift left them.
gamma_more:
    jnz 3f                      # a 1: a digit follows
    lodsb                       # no bit was left: the next bit byte's first
    adcb %al, %al
    jnc 4f
3:  addb %al, %al               # a digit
    jnz 5f
    lodsb
    adcb %al, %al
5:  adcw %cx, %cx
    addb %al, %al               # 1: another digit, 0: the end
    jnc 4f
    jnz 3b
    lodsb
    adcb %al, %al
    jc 3b
4:  ret
