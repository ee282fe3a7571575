/* The unpacking stub, flat at 100h: its head, then its decoder. The packer finds the words it
   fills in, where the decoder begins and where the file ends by their symbols in the map. */
OUTPUT_FORMAT(binary)
ENTRY(_start)

SECTIONS
{
    . = 0x100;
    .head : { *(.head) }
    .decoder : { *(.decoder) }
    stub_file_end = .;
    /DISCARD/ : { *(.note*) *(.eh_frame*) *(.comment) *(.text) *(.data) *(.bss) }
}

ASSERT(stub_file_end - 0x100 <= size_budget, "the unpacking stub is over its size budget")
