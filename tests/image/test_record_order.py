"""The record-order check on made-up code: the shapes it must pass and the ones it must refuse."""

import unittest

from record_order import Instruction, Program, check, read_map

RECORD = 0x1460


def program(text: str) -> Program:
    """Lines of "address: mnemonic operands"; each instruction ends where the next begins."""
    found = []
    for line in filter(None, text.strip().splitlines()):
        address, instruction = line.split(":", 1)
        mnemonic, _, operands = instruction.strip().partition(" ")
        found.append(Instruction(int(address, 16), mnemonic, operands.strip(), 0))
    for here, after in zip(found, found[1:]):
        here.next = after.address
    found[-1].next = found[-1].address + 1
    return Program(found, RECORD)


# The entry calls the function at 200h; the one at 300h reads the record (the take); 400h ends the
# program. Each case is the body of the function at 200h.
FRAME = """
100: calll 0x200
106: mov $0x4c00,%ax
109: int $0x21
300: mov 0x1460,%ax
303: orw $0xffff,0x1460
308: retl
400: mov $0x4cff,%ax
403: int $0x21
"""

CASES = [
    ("read_right_after_the_service", True, """
200: mov $0x3d00,%ax
203: int $0x21
205: calll 0x300
20b: retl
"""),
    ("read_before_the_service", False, """
200: calll 0x300
206: mov $0x3d00,%ax
209: int $0x21
20b: mov $0x3f00,%ax
20e: int $0x21
210: calll 0x300
216: retl
"""),
    ("a_second_service_before_the_read", False, """
200: mov $0x3e00,%ax
203: int $0x21
205: mov $0x4100,%ax
208: int $0x21
20a: calll 0x300
210: retl
"""),
    ("one_branch_without_a_read", False, """
200: mov $0x4e00,%ax
203: int $0x21
205: jb 0x20d
207: calll 0x300
20d: mov $0x4100,%ax
210: int $0x21
212: calll 0x300
218: retl
"""),
    ("the_branch_not_taken_without_a_read", False, """
200: mov $0x4e00,%ax
203: int $0x21
205: jae 0x20f
207: mov $0x4100,%ax
20a: int $0x21
20c: jmp 0x20f
20f: calll 0x300
215: retl
"""),
    ("a_write_of_the_record_is_no_read", False, """
200: mov $0x4000,%ax
203: mov $0x1,%bx
206: int $0x21
208: orw $0xffff,0x1460
20d: mov $0x4000,%ax
210: int $0x21
212: calll 0x300
218: retl
"""),
    ("a_compare_with_the_record_is_a_read", True, """
200: mov $0x36,%ah
202: int $0x21
204: cmpw $0xffff,0x1460
209: mov $0x47,%ah
20b: int $0x21
20d: cmpw $0xffff,%cs:0x1460
213: retl
"""),
    ("services_that_meet_no_critical_error_are_passed_over", True, """
200: mov $0x3d00,%ax
203: int $0x21
205: mov $0x1900,%ax
208: int $0x21
20a: mov $0x4a,%ah
20c: int $0x21
20e: calll 0x300
214: retl
"""),
    ("the_program_ends_before_another_service", True, """
200: mov $0x3e00,%ax
203: int $0x21
205: calll 0x400
20b: mov $0x3e00,%ax
20e: int $0x21
210: retl
"""),
    ("the_trap_jumps_away_before_another_service", True, """
200: mov $0x3f00,%ax
203: int $0x21
205: jmp *%eax
"""),
    ("the_function_number_not_loaded_right_before", False, """
200: mov $0x3d00,%ax
203: int $0x21
205: calll 0x300
20b: mov $0x1900,%ax
20e: mov %bx,%ax
210: int $0x21
212: retl
"""),
]


class RecordOrder(unittest.TestCase):
    def test_cases(self):
        for name, sound, body in CASES:
            with self.subTest(name):
                problems = check(program(FRAME + body))
                self.assertEqual(problems == [], sound, problems)

    def test_an_image_without_any_read_of_the_record_is_refused(self):
        p = program("""
100: mov $0x3d00,%ax
103: int $0x21
105: mov $0x4c00,%ax
108: int $0x21
""")
        self.assertEqual(check(p), ["no read of the record found"])

    def test_the_callers_path_after_a_return(self):
        # The service is in a wrapper called from two places: one reads after the call, the other
        # runs another service first. Only the second is named.
        p = program(FRAME + """
200: calll 0x500
206: calll 0x300
20c: calll 0x500
212: mov $0x4100,%ax
215: int $0x21
217: calll 0x300
21d: retl
500: mov $0x3f00,%ax
503: int $0x21
505: retl
""")
        self.assertEqual(p.unread_after(0x503), [0x215])
        self.assertEqual(p.unread_after(0x215), [])

    def test_a_tail_call_returns_to_the_jumpers_callers(self):
        p = program(FRAME + """
200: calll 0x500
206: mov $0x4100,%ax
209: int $0x21
20b: calll 0x300
211: retl
500: mov $0x3d00,%ax
503: int $0x21
505: jmp 0x600
600: retl
""")
        self.assertEqual(p.unread_after(0x503), [0x209])


MAP = """
Linker script and memory map

.entry          0x00000100        0x3
 *(.entry)
 .entry         0x00000100        0x3 start.S.o
.text           0x00000103       0x20
 *(.text .text.*)
 .text._ZN7listing11release_allEv
                0x00000103       0x1b ltrans.o
 .text          0x0000011e        0x5 handlers.S.o
.data           0x00000123        0x4
 .data          0x00000123        0x4 handlers.S.o
                0x00000123                critical_error
.before_first_command
                0x00000200       0x30 load address 0x00000127
 *(before_first_command)
 before_first_command
                0x00000200       0x20 ltrans.o
 *(before_first_command_texts)
 before_first_command_texts
                0x00000220       0x10 ltrans.o
"""


class LinkMap(unittest.TestCase):
    def test_code_pieces_where_they_run_and_where_the_file_holds_them(self):
        pieces, record = read_map(MAP)
        self.assertEqual(record, 0x123)
        self.assertEqual([(p.address, p.file_offset, p.size) for p in pieces],
                         [(0x100, 0x0, 0x3), (0x103, 0x3, 0x1b), (0x11e, 0x1e, 0x5), (0x200, 0x27, 0x20)])


if __name__ == "__main__":
    unittest.main()
