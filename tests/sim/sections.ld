/* The host link: the program's sections where the simulated machine can find them. The program's
   own initialised and zeroed data (from the archive of its sources, quorbel*program.a) in sections
   of their own, so that each run can start from them as a fresh load does; these statements come
   before the default .data and .bss, so that they take the program's data first. The transient
   buffers on pages of their own, so that the machine can make them unreachable while they lie
   outside the program's block; and so the code and texts used only before the first command line,
   which the machine makes unreachable once a command may have run over them. */
SECTIONS
{
    program_data :
    {
        sim_program_data_begin = .;
        *quorbel*program.a:*(.data .data.*)
        sim_program_data_end = .;
    }
}
INSERT BEFORE .data;

SECTIONS
{
    program_bss :
    {
        sim_program_bss_begin = .;
        *quorbel*program.a:*(.bss .bss.* COMMON)
        sim_program_bss_end = .;
    }
}
INSERT BEFORE .bss;

SECTIONS
{
    transient (NOLOAD) : ALIGN(4096)
    {
        sim_transient_pages_begin = .;
        *(transient)
        . = ALIGN(4096);
        sim_transient_pages_end = .;
    }
}
INSERT AFTER .bss;

SECTIONS
{
    before_first_command : ALIGN(4096)
    {
        sim_before_first_command_pages_begin = .;
        *(before_first_command)
        *(before_first_command_texts)
        . = ALIGN(4096);
        sim_before_first_command_pages_end = .;
    }
}
INSERT AFTER .text;
