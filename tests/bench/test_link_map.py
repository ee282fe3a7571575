"""link_map: the block's parts read from a map in the form GNU ld writes it."""

import unittest

import link_map

MAP = """\
Discarded input sections

 .comment       0x00000000       0x28 /tmp/a.o

Memory Configuration

Linker script and memory map

                0x00000200                        stack_size = 0x200
                0x00000100                        . = 0x100

.text           0x00000100      0x300
 *(.start)
 .start         0x00000100       0xe0 start.S.o
                0x00000100                _start
 .text._ZN7listing11release_allEv
                0x000001e0      0x21f /tmp/a.o
 *fill*         0x000003ff        0x1 

.rodata         0x00000400       0x40
 .rodata.str1.1
                0x00000400       0x30 /tmp/a.o
 *fill*         0x00000430       0x10 

.data           0x00000440        0x8
 .data          0x00000440        0x8 start.S.o
                0x00000448                        image_file_end = .

.bss            0x00000460      0x120
                0x00000460                        bss_start = .
 .bss._ZZN3dos4execEPKcPKhPKNS_3FcbES6_E5block
                0x00000460        0xe /tmp/a.o
 *fill*         0x0000046e       0x12 
 .bss._ZZ16run_command_lineRK4TextILt124EEE4tail
                0x00000480       0x81 /tmp/a.o
 .bss._ZN7console12_GLOBAL__N_13rowE
                0x00000501        0x1 /tmp/a.o
 .bss._ZZ9full_pathPKcE4path
                0x00000502       0x51 /tmp/a.o
                0x00000553                        bss_end = .
                0x00000554                        . = ALIGN (0x4)
                0x00000554                        stack_bottom = .
                0x00000754                        . = (. + stack_size)
                0x00000754                        stack_top = .
                0x00000754                        resident_end = .

.transient      0x00000760      0x282
 *(.transient .transient.*)
 .transient     0x00000760      0x282 /tmp/a.o
                0x000009e2                        image_end = .

/DISCARD/
 *(.note*)
                0x00000001                        ASSERT (((image_file_end - 0x100) <= size_budget), over)
LOAD /tmp/a.o
OUTPUT(elf/QUORBEL.bin binary)

.debug_info     0x00000000     0x7f7f
 .debug_info    0x00000000     0x3ad1 /tmp/a.o
                0x00000000                stack_top
"""


class Breakdown(unittest.TestCase):
    def test_the_parts_of_the_block_and_the_transient_part(self):
        parts = link_map.block(link_map.parse(MAP))
        self.assertEqual(
            (parts.psp, parts.code, parts.data, parts.exec_parameters, parts.other_bss, parts.stack,
             parts.transient),
            (0x100, 0xE0 + 0x21F, 0x30 + 0x8, 0xE + 0x81, 0x1 + 0x51, 0x200, 0x282))
        self.assertEqual(parts.kept, 0x760)  # resident_end rounded up to a paragraph
        self.assertEqual(parts.padding, 0x760 - 0x100 - 0x2FF - 0x38 - 0x8F - 0x52 - 0x200)

    def test_debug_sections_after_the_output_are_not_read(self):
        self.assertEqual(link_map.parse(MAP).symbols["stack_top"], 0x754)


class Refused(unittest.TestCase):
    CASES = {
        "no memory map": MAP.replace("Linker script and memory map", "Memory map"),
        "no stack_bottom": MAP.replace("stack_bottom = .", "stack_low = ."),
        "no resident_end": MAP.replace("resident_end = .", "kept_end = ."),
        "no .transient": MAP.replace(".transient      0x", ".buffers        0x"),
        "no exec parameters": MAP.replace("_ZZN3dos4exec", "_ZZN3dos3run").replace(
            "_ZZ16run_command_line", "_ZZ14run_a_command"),
        "parts larger than the block": MAP.replace("0x00000754                        resident_end",
                                                   "0x00000554                        resident_end"),
    }

    def test_each_map_without_what_the_breakdown_needs_is_refused(self):
        for name, text in self.CASES.items():
            with self.subTest(name), self.assertRaises(ValueError):
                link_map.block(link_map.parse(text))


if __name__ == "__main__":
    unittest.main()
