/* QUORBEL.COM: one flat segment loaded at 100h behind the program segment prefix. */
OUTPUT_FORMAT(binary)
ENTRY(_start)

stack_size = 512;

SECTIONS
{
    psp = 0;
    . = 0x100;
    .text : { *(.start) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    image_file_end = .;
    .bss (NOLOAD) : { bss_start = .; *(.bss .bss.*) *(COMMON) bss_end = .; }
    . = ALIGN(4);
    stack_bottom = .;
    . += stack_size;
    stack_top = .;
    resident_end = .;
    /* Buffers that hold nothing while a command line runs: given back to DOS for that time. */
    .transient (NOLOAD) : { *(.transient .transient.*) }
    image_end = .;
    image_paragraph_count = ABSOLUTE((image_end + 15) >> 4);
    /DISCARD/ : { *(.note*) *(.eh_frame*) *(.comment) *(.interp) *(.dynsym) *(.dynstr) *(.hash) *(.gnu.hash) }
}

ASSERT(image_file_end - 0x100 <= size_budget, "QUORBEL.COM is over its size budget")
ASSERT(image_end <= 0xFFF0, "the program does not fit in one segment")
