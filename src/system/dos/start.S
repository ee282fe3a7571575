# Start-up in plain 8086 instructions: the DOS version test, the CPU test, then the code used
# before the first command copied into place, the stack inside the image, .bss and the stack
# cleared, and the C++ start-up called (near_calls.cpp: its calls and returns are 16-bit). The
# unpacking stub in front of the image has already ended on DOS 1 and made the block hold the
# whole image. This lies near the end of the image, under the data first used after start-up;
# the image begins with a jump to it.

    .code16
    .section .entry, "ax"
    .globl _start
_start:
    jmp start_program

    .section start_up, "ax"
start_program:
    cld
    movb $0x30, %ah             # AH=30h get version: AL major, AH minor
    int $0x21
    cmpb $2, %al                # DOS 1 never gets here: the unpacking stub ends on it
    movw %ax, dos_version       # the handlers and the failure mapping need it later
    ja cpu_test                 # 3 and later
    cmpb $10, %ah
    jae cpu_test
    movw $version_report, %si   # 2.00 to 2.09
    jmp fatal

cpu_test:
    # An 8086 keeps FLAGS bits 12-15 set, a 286 in real mode keeps them clear.
    pushf
    popw %ax
    movw %ax, %cx
    andw $0x0FFF, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je not_386
    orw $0xF000, %cx
    pushw %cx
    popf
    pushf
    popw %ax
    testw $0xF000, %ax
    jz not_386

    # The code used only before the first command, from behind the start-up code up to its place
    # under the transient buffers: last byte first, as it moves up over itself. No interrupt frame
    # may land on it meanwhile: the stack the stub set may lie in that place.
    cli
    movw $before_first_command_load_end - 1, %si
    movw $before_first_command_end - 1, %di
    movw $before_first_command_size, %cx
    std
    rep movsb
    cld
    movl $stack_top, %esp       # a 386 from here on: the high half of ESP must be zero
    sti
    movw $bss_start, %di        # .bss and the stack below SP: the deepest a run went shows in
    movw $stack_top, %cx        # the bytes no longer zero (tests/dos/helpers/stackuse.S)
    subw %di, %cx
    xorb %al, %al
    rep stosb
    call program_start
    jmp run_main_sequence       # resident: it clears the data that lies over this code

not_386:
    movw $cpu_report, %si
fatal:                          # print the text at SI with AH=06h, end with status 255
    lodsb
    testb %al, %al
    jz 2f
    movb %al, %dl
    movb $0x06, %ah
    int $0x21
    jmp fatal
2:  movw $0x4CFF, %ax
    int $0x21

version_report:
    .ascii "\r\nrun-time error R6004\r\n- DOS 2.10 or later required\0"
cpu_report:
    .ascii "80386 or later required\r\n\0"

    .data
    .globl dos_version
dos_version:                    # AL major, AH minor, as 30h gave them
    .word 0
