/* The unpacking stub, flat at 100h: head, decoder, then the table the packer reads and strips. */
OUTPUT_FORMAT(binary)
ENTRY(_start)

SECTIONS
{
    . = 0x100;
    .head : { *(.head) }
    .decoder : { *(.decoder) }
    .fields : { *(.fields) }
    image_file_end = .;
    /DISCARD/ : { *(.note*) *(.eh_frame*) *(.comment) *(.text) *(.data) *(.bss) }
}

ASSERT(image_file_end - 0x100 <= size_budget, "the unpacking stub is over its size budget")
