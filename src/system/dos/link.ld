/* QUORBEL.COM: one flat segment loaded at 100h behind the program segment prefix.

   In memory: the resident code and data; the start-up code, which the data first used after
   start-up overlays once it has run; .bss; the stack; and the transient buffers, which hold
   nothing while a command line runs and are given back to DOS for that time. Under those buffers
   lies the code used only before the first command line. The file ends with the start-up code
   and that code. */
OUTPUT_FORMAT(binary)
ENTRY(_start)

/* The deepest path the code can take (tests/image/stack_depth.py: 196 bytes today) and 128 bytes
   for hardware interrupts; the round-up of the block to a paragraph goes to the stack too. */
stack_size = 324;

SECTIONS
{
    psp = 0;
    . = 0x100;
    .entry : { *(.entry) }
    .text : { *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    .start_up : { start_up_begin = .; *(start_up) start_up_end = .; }
    /* The code used only before the first command line: the file holds it here, the start-up
       copies it up to its place under the transient buffers. */
    before_first_command_load = .;
    .after_start start_up_begin (NOLOAD) : { after_start_begin = .; *(after_start) after_start_end = .; }
    . = MAX(start_up_end, after_start_end);
    .bss (NOLOAD) : { bss_start = .; *(.bss .bss.*) *(COMMON) bss_end = .; }
    . = ALIGN(4);
    stack_bottom = .;
    . += stack_size;
    . = ALIGN(16);
    stack_top = .;
    resident_end = .;
    .transient (NOLOAD) : { *(transient) }
    transient_end = .;
    .before_first_command resident_end : AT(before_first_command_load)
    {
        before_first_command_begin = .;
        *(before_first_command) *(before_first_command_texts)
        before_first_command_end = .;
    }
    /* The file ends with that code as loaded. */
    before_first_command_size = SIZEOF(.before_first_command);
    before_first_command_load_end = before_first_command_load + before_first_command_size;
    image_file_end = before_first_command_load_end;
    . = MAX(MAX(transient_end, before_first_command_end), image_file_end);
    image_end = .;
    image_paragraph_count = ABSOLUTE((image_end + 15) >> 4);
    resident_paragraph_count = ABSOLUTE(resident_end >> 4);
    /DISCARD/ : { *(.note*) *(.eh_frame*) *(.comment) *(.interp) *(.dynsym) *(.dynstr) *(.hash) *(.gnu.hash) }
}

/* Start-up code that used the after-start data would run over itself. */
NOCROSSREFS(.start_up .after_start)

ASSERT(image_file_end - 0x100 <= size_budget, "the image is over its size budget")
ASSERT(image_end <= 0xFFF0, "the program does not fit in one segment")
