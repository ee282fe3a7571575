# The front of QUORBEL.COM: it makes room for the program's image, moves the packed image and the
# decoder up out of the way, and unpacks the image in place at 100h. Plain 8086 code, so that the
# program's own CPU test, in the image, is reached on any CPU.
#
# File:   [head][packed image][decoder]             loaded at 100h
# Run:    [image being written ... ][packed rest][decoder][stack]
# The packed form is lz.h's: a token byte for each sequence of literals and a match.
# The packer fills in the 1234h words, each marked by the symbol "field" gives it (layout.h names
# them), and lays the packed image so far up that the output never reaches a stream byte not yet
# read.

    .code16
    .arch i8086

    # field NAME: the word just assembled is one the packer fills in, found by NAME in the map.
    .macro field name
    .globl \name
    .set \name, . - 2
    .endm

    .section .head, "ax"
    .globl _start
_start:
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
    std                         # move packed image and decoder up, from their last word down
    movw $0x1234, %si
    field stub_move_source_last
    movw $0x1234, %di
    field stub_move_target_last
    movw $0x1234, %cx
    field stub_move_count
    rep movsw
    cld
    movw $0x1234, %si           # the packed image, moved
    field stub_stream
    movw $0x100, %di
    pushw %di                   # the decoder returns into the image
    xorw %dx, %dx               # DH: no nibble left over
    movw $0x1234, %ax           # the decoder, moved
    field stub_decoder
    jmp *%ax

out_of_memory:                  # as the image's own start-up says it, with status 255
    movw $out_of_memory_text, %si
3:  lodsb
    testb %al, %al
    jz 4f
    movb %al, %dl
    movb $0x06, %ah
    int $0x21
    jmp 3b
4:  movw $0x4CFF, %ax
    int $0x21
out_of_memory_text:
    .ascii "Out of memory\0"

    # The decoder: position-independent, run where it was moved. SI = stream, DI = output,
    # BP = minus the last offset, DH = a byte whose high nibble is left over (0: none), CH = 0.
    # For each token: AL is shifted left to read LL, X and Y in turn; DL keeps it whole.
    .section .decoder, "ax"
    .globl stub_decoder_begin
stub_decoder_begin:
token:
    lodsb
    movb %al, %dl
    addb %al, %al               # CF = LL's high bit, SF = its low bit
    jc two_or_more
    jns match
    movsb                       # one literal
match:
    addb %al, %al               # SF = X
    js far
    addb %al, %al               # SF = Y
    jns nearest
    movb %dl, %ah               # XY = 01: offset 1 to 512, AH = FEh + Z
    orb $0xFE, %ah
    lodsb
new_offset:
    xchgw %ax, %bp              # BP = minus the offset
length:
    movb %dl, %cl
    shrb $1, %cl
    andb $7, %cl
    jz longer                   # else the length is CX + 1
copy:
    movw %si, %ax
    leaw (%bp,%di), %si
    movsb
    rep movsb
    movw %ax, %si
    jmp token

two_or_more:
    js many
    movsw                       # two literals
    jmp match
many:
    pushw %ax
    call ext
    addw $3, %cx
    rep movsb
    popw %ax
    jmp match

nearest:                        # XY = 00: offset 1 to 32
    call nibble
    movb %dl, %ah
    shrb $1, %ah                # CF = Z
    adcb %al, %al
    notb %al                    # 224 or more
    cbw                         # AH = FFh
    jmp new_offset

far:
    addb %al, %al               # SF = Y
    js last_or_end
    call nibble                 # XY = 10: offset 513 to 8704
    movb %dl, %ah
    shrb $1, %ah                # CF = Z
    adcb %al, %al
    notb %al
    subb $2, %al
    movb %al, %ah
    lodsb
    jmp new_offset

last_or_end:
    testb $8, %al               # Z, three shifts up
    jnz length                  # Z = 1: the last offset
    ret                         # Z = 0: the end

longer:
    call ext
    addw $8, %cx
    jmp copy

ext:                            # CX = a nibble < 15, or 15 + a byte < 255, or a word (CX = 0)
    call nibble
    cmpb $15, %al
    cbw
    xchgw %ax, %cx
    jb 1f
    lodsb
    addw %ax, %cx
    cmpb $255, %al
    jne 1f
    lodsw
    xchgw %ax, %cx
1:  ret

nibble:                         # AL = the nibble left over, or the low one of the next byte
    movb %dh, %al
    testb %al, %al
    jz 2f
    movb $4, %cl
    shrb %cl, %al
    movb $0, %dh
    ret
2:  lodsb
    movb %al, %dh
    orb $0x0F, %dh              # not 0 while its high nibble is left over
    andb $0x0F, %al
    ret
