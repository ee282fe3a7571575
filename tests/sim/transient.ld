/* The host link: the program's transient buffers on pages of their own, so that the simulated
   machine can make them unreachable while they lie outside the program's block. */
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
