# The front of QUORBEL.COM: it makes room for the program's image, moves the packed image and the
# decoder up out of the way, and unpacks the image in place at 100h. Plain 8086 code, so that the
# program's own CPU test, in the image, is reached on any CPU.
#
# File:   [head][packed image][decoder]             loaded at 100h
# Run:    [image being written ... ][packed rest][decoder][stack]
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
    xorw %ax, %ax               # DOS 1: the terminate call at PSP:0000, nothing printed
    jmp *%ax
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
    std                         # move packed image and decoder up, from their last byte down
    movw $0x1234, %si
    field stub_move_source_last
    movw $0x1234, %di
    field stub_move_target_last
    movw $0x1234, %cx
    field stub_move_count
    rep movsb
    cld
    movw $0x1234, %si           # the packed image, moved
    field stub_stream
    movw $0x100, %di
    pushw %di                   # the decoder returns into the image
    movb $0x80, %dl             # no bits in hand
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
    # DL = bits in hand with a marker bit below them.
    .section .decoder, "ax"
    .globl stub_decoder_begin
stub_decoder_begin:
token:
    addb %dl, %dl               # the token's bit, fetched without a call as most are
    jnz 9f
    call fetch
9:  jc match
    call gamma                  # a literal run
    rep movsb
match:
    call gamma
    movb %cl, %ah               # the offset's high byte + 1; 256 ends the stream
    decb %ah
    js done
    lodsb
    incw %ax                    # AX = offset
    call gamma                  # read before SI leaves the stream
    incw %cx                    # CX = length
    pushw %si
    movw %di, %si
    subw %ax, %si
    rep movsb
    popw %si
    jmp token

gamma:                          # CX = 1, then a 0 bit and a digit for each further digit
    movw $1, %cx
5:  addb %dl, %dl
    jnz 7f
    call fetch
7:  jc 6f
    addb %dl, %dl
    jnz 8f
    call fetch
8:  rclw $1, %cx
    jmp 5b

    # Each bit is taken with "addb %dl, %dl": CF is the bit, and ZF says the marker fell out, when
    # this fetches a byte and takes its first bit.
fetch:
    movb (%si), %dl
    incw %si
    adcb %dl, %dl
6:
done:
    ret
