/* The test helper programs: one flat .COM segment at 100h, with its stack inside the image. */
OUTPUT_FORMAT(binary)
ENTRY(_start)

SECTIONS
{
    . = 0x100;
    .text : { *(.start) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    /* A whole number of paragraphs: FreeDOS 2043 loads a file that is not into a block up to 15
       bytes short of it, and its tail may land on the next block's header. */
    .data : { *(.data .data.*) . = ALIGN(16); }
    image_file_end = .;
    .bss (NOLOAD) : { bss_start = .; *(.bss .bss.*) *(COMMON) bss_end = .; }
    . = ALIGN(16);
    . += 1024;
    stack_top = .;
    image_end = .;
    image_paragraphs = (image_end + 15) / 16;
    /DISCARD/ : { *(.note*) *(.eh_frame*) *(.comment) }
}

ASSERT(image_file_end - 0x100 <= size_budget, "a helper program is over its size budget")
