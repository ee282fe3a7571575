/* The unpacking stub, flat at 100h: its entry jump, its head, then its decoder. The packer lays
   the stream between the jump and the head, and finds the words it fills in, where the head and
   the decoder begin and where the file ends by their symbols in the map. */
OUTPUT_FORMAT(binary)
ENTRY(_start)

SECTIONS
{
    . = 0x100;
    .entry : { *(.entry) }
    .head : { *(.head) }
    .decoder : { *(.decoder) }
    stub_file_end = .;
    /DISCARD/ : { *(.note*) *(.eh_frame*) *(.comment) *(.text) *(.data) *(.bss) }
}

ASSERT(stub_file_end - 0x100 <= size_budget, "the unpacking stub is over its size budget")
