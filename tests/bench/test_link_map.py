"""link_map: the block's parts read from a map in the form GNU ld writes it."""

import sys
import unittest
from pathlib import Path

# The benchmark's readers live with the benchmark, in scripts/lib.
sys.path.insert(0, str(Path(__file__).resolve().parent.parent.parent / "scripts" / "lib"))

import link_map  # noqa: E402

MAP = """\
Discarded input sections

 .comment       0x00000000       0x28 /tmp/a.o

Memory Configuration

Linker script and memory map

                0x00000200                        stack_size = 0x200
                0x00000100                        . = 0x100

.entry          0x00000100        0x3
 *(.entry)
 .entry         0x00000100        0x3 start.S.o
                0x00000100                _start

.text           0x00000103      0x2fd
 *(.text .text.*)
 .text._ZN7listing11release_allEv
                0x00000103      0x2fd /tmp/a.o

.rodata         0x00000400       0x40
 .rodata.str1.1
                0x00000400       0x30 /tmp/a.o
 *fill*         0x00000430       0x10 

.data           0x00000440        0x8
 .data          0x00000440        0x8 start.S.o

.start_up       0x00000448      0x120
                0x00000448                        start_up_begin = .
 *(start_up)
 start_up       0x00000448       0x80 /tmp/a.o
                0x00000448                program_start
 start_up       0x000004c8       0xa0 start.S.o
                0x00000568                        start_up_end = .

.after_start    0x00000448       0xd0
                0x00000448                        after_start_begin = .
 *(after_start)
 after_start    0x00000448       0xd0 /tmp/a.o
                0x00000518                        after_start_end = .
                0x00000568                        . = MAX (start_up_end, after_start_end)

.bss            0x00000568       0x25
                0x00000568                        bss_start = .
 .bss._ZN7console12_GLOBAL__N_13rowE
                0x00000568       0x25 /tmp/a.o
                0x0000058d                        bss_end = .
                0x00000590                        . = ALIGN (0x4)
                0x00000590                        stack_bottom = .
                0x00000790                        . = (. + stack_size)
                0x00000790                        stack_top = .
                0x00000790                        resident_end = .

.transient      0x00000790      0x282
 *(transient)
 transient      0x00000790      0x282 /tmp/a.o
                0x00000a12                        transient_end = .

.before_first_command
                0x00000790      0x1c4 load address 0x00000568
                0x00000790                        before_first_command_begin = .
 *(before_first_command)
 before_first_command
                0x00000790      0x174 /tmp/a.o
 *(before_first_command_texts)
 before_first_command_texts
                0x00000904       0x50 /tmp/a.o
                0x00000954                        before_first_command_end = .

.spent_tail     0x0000072c       0x54 load address 0x0000072c
 *(start_up_spent)
 start_up_spent
                0x0000072c       0x4f start.S.o
                0x0000072c                start_up_spent_tail
 *fill*         0x0000077b        0x5 00000000
                0x00000780                        image_file_end = .
                0x00000a12                        image_end = .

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
            (parts.psp, parts.code, parts.data, parts.start_up, parts.after_start,
             parts.other_bss, parts.stack, parts.transient, parts.before_first_command),
            (0x100, 0x3 + 0x2FD, 0x30 + 0x8, 0x80 + 0xA0, 0xD0, 0x25, 0x200, 0x282, 0x174 + 0x50))
        self.assertEqual(parts.kept, 0x790)  # resident_end rounded up to a paragraph
        # The start-up code and the after-start data share bytes: only the larger counts.
        self.assertEqual(parts.padding, 0x790 - 0x100 - 0x300 - 0x38 - 0x120 - 0x25 - 0x200)

    def test_debug_sections_after_the_output_are_not_read(self):
        self.assertEqual(link_map.parse(MAP).symbols["stack_top"], 0x790)


class Refused(unittest.TestCase):
    CASES = {
        "no memory map": MAP.replace("Linker script and memory map", "Memory map"),
        "no stack_bottom": MAP.replace("stack_bottom = .", "stack_low = ."),
        "no resident_end": MAP.replace("resident_end = .", "kept_end = ."),
        "no .transient": MAP.replace(".transient      0x", ".buffers        0x"),
        "no .start_up": MAP.replace(".start_up       0x", ".once           0x"),
        "no .before_first_command": MAP.replace(".before_first_command\n", ".early\n"),
        "parts larger than the block": MAP.replace("0x00000790                        resident_end",
                                                   "0x00000590                        resident_end"),
    }

    def test_each_map_without_what_the_breakdown_needs_is_refused(self):
        for name, text in self.CASES.items():
            with self.subTest(name), self.assertRaises(ValueError):
                link_map.block(link_map.parse(text))


if __name__ == "__main__":
    unittest.main()
