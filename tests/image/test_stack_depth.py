"""The stack-depth check on made-up code: the depth it counts for each shape, and the shapes it
refuses."""

import unittest

from image_code import Instruction, LinkMap, Piece
from stack_depth import BIOS_VIDEO, CRITICAL_ENTRY, DOS_SAVES, HARDWARE_MARGIN, INT_FRAME, Image, check

SYMBOLS = {"_start": 0x100, "stack_top": 0x2000, "stack_bottom": 0x1E00, "break_handler": 0x700,
           "critical_handler": 0x710, "fault_handler": 0x740}
DOS_CALL = INT_FRAME + DOS_SAVES

# The start-up moves SP to stack_top and calls the function at 200h, which each case gives (with the
# one at 300h); then it halts. The handlers: the break handler returns at once; the critical handler calls a
# routine that keeps every register (16 bytes) and reads 59h; the fault handler drops its frame
# and calls the function at 600h, which each case may give.
FRAME = """
100: pushf
101: popf
102: mov $0x2000,%esp
108: call 0x200
10b: hlt
700: iret
710: call 0x720
713: iret
720: pusha
721: mov $0x5900,%ax
724: int $0x21
726: popa
727: ret
740: pop %ax
741: add $0x4,%sp
744: call 0x600
"""
CRITICAL = CRITICAL_ENTRY + 2 + 16 + DOS_CALL  # below the int 21h that meets a critical error


def image(text: str) -> Image:
    """Lines of "address: mnemonic operands"; each instruction ends where the next begins."""
    found = []
    for line in filter(None, text.strip().splitlines()):
        address, instruction = line.split(":", 1)
        mnemonic, _, operands = instruction.strip().partition(" ")
        found.append(Instruction(int(address, 16), mnemonic, operands.strip(), 0))
    found.sort(key=lambda i: i.address)
    for here, after in zip(found, found[1:]):
        here.next = after.address
    found[-1].next = found[-1].address + 1
    pieces = [Piece(".text.f", 0x200, 0, 0x100), Piece(".text.g", 0x300, 0, 0x100),
              Piece(".text", 0x700, 0, 0x100)]
    return Image(found, LinkMap(pieces, SYMBOLS, {a: n for n, a in SYMBOLS.items() if n != "stack_top"}))


def deepest(body: str):
    path, problems = check(image(FRAME + body), stack=10_000)
    return (path.depth if path else None), problems


# Each case: the function at 200h (and what it calls), and the depth below the stack's top.
DEPTHS = [
    ("pushes_and_a_call", """
200: push %ebx
202: call 0x300
205: pop %ebx
207: ret
300: push %bx
301: pop %bx
302: ret
""", 2 + 4 + 2 + 2),
    ("sp_moved_for_locals", """
200: sub $0x2c,%esp
204: push %ax
205: pop %ax
206: add $0x2c,%esp
20a: ret
""", 2 + 0x2c + 2),
    ("a_32_bit_push_of_a_constant", """
200: pushl $0x1
203: pop %eax
205: ret
""", 2 + 4),
    ("the_deeper_branch_counts", """
200: test %al,%al
202: je 0x20c
204: push %eax
206: push %eax
208: pop %eax
20a: pop %eax
20c: ret
""", 2 + 8),
    ("a_service_that_meets_no_critical_error", """
200: push %ax
201: mov $0x1900,%ax
204: int $0x21
206: pop %ax
207: ret
""", 2 + 2 + DOS_CALL),
    ("a_service_that_may_meet_a_critical_error", """
200: push %ax
201: mov $0x3f00,%ax
204: int $0x21
206: pop %ax
207: ret
""", 2 + 2 + CRITICAL),
    ("a_service_whose_number_is_not_known", """
200: mov %bx,%ax
202: int $0x21
204: ret
""", 2 + CRITICAL),
    ("a_video_service", """
200: push %ebp
202: int $0x10
204: pop %ebp
206: ret
""", 2 + 4 + INT_FRAME + BIOS_VIDEO),
    ("code_after_a_call_that_never_returns_is_not_reached", """
200: call 0x300
203: sub $0x100,%esp
207: add $0x100,%esp
20b: ret
300: mov $0x4c01,%ax
303: int $0x21
""", 2 + 2 + DOS_CALL),
    ("an_indirect_call_reaches_every_function_whose_address_is_kept", """
200: movl $0x300,0x1000
209: call *0x1000
20d: ret
300: sub $0x40,%esp
304: add $0x40,%esp
308: ret
""", 2 + 2 + 0x40),
    ("the_trap_lands_on_its_kept_label_at_the_depth_it_saved", """
200: push %eax
202: movl $0x220,0x1004
20b: mov %esp,0x1008
210: call 0x300
213: pop %eax
215: ret
220: sub $0x50,%esp
224: mov $0x4c01,%ax
227: int $0x21
300: mov 0x1004,%eax
304: mov 0x1008,%esp
309: jmp *%eax
""", 2 + 4 + 0x50 + DOS_CALL),
    ("sp_saved_and_restored_around_a_call_that_destroys_it", """
200: call 0x300
203: sub $0x100,%esp
207: add $0x100,%esp
20b: ret
300: push %ebp
302: push %ds
303: mov %esp,%cs:0x1328
309: mov $0x4b00,%ax
30c: int $0x21
30e: mov %cs:0x1328,%esp
314: pop %ds
315: pop %ebp
317: ret
""", 2 + 0x100),
    ("a_tail_call_runs_at_the_depth_of_the_jump", """
200: push %eax
202: pop %eax
204: jmp 0x300
300: sub $0x10,%esp
304: add $0x10,%esp
308: ret
""", 2 + 0x10),
    ("an_address_stored_from_another_function_is_no_label", """
200: movl $0x310,0x1000
209: ret
300: ret
310: push %eax
312: ret
""", 2),
    ("the_return_address_may_be_read", """
200: push %eax
202: mov 0x4(%esp),%edx
207: pop %eax
209: ret
""", 2 + 4),
    ("a_division_brings_the_fault_handler", """
200: div %cx
202: ret
600: sub $0x20,%esp
604: mov $0x4cff,%ax
607: int $0x21
""", 2 + INT_FRAME - 6 + 2 + 0x20 + DOS_CALL),
]

# Each case: the function at 200h, and a word of what the check says is wrong.
REFUSALS = [
    ("a_32_bit_call", """
200: calll 0x300
206: ret
300: ret
""", "16-bit"),
    ("a_32_bit_return", """
200: retl
""", "16-bit"),
    ("a_return_with_bytes_still_pushed", """
200: push %eax
202: ret
""", "still pushed"),
    ("a_pop_of_what_the_function_was_not_given", """
200: pop %ax
201: push %ax
202: ret
""", "not given"),
    ("an_argument_read_from_the_stack", """
200: push %eax
202: mov 0x6(%esp),%edx
207: pop %eax
209: ret
""", "argument"),
    ("a_push_left_in_a_loop", """
200: push %ax
201: dec %cx
202: jne 0x200
204: pop %ax
205: ret
""", "loop"),
    ("sp_changed_in_a_way_not_followed", """
200: and $0xfff0,%sp
204: ret
""", "cannot follow"),
    ("a_recursion", """
200: call 0x200
203: ret
""", "itself"),
    ("an_interrupt_without_known_frames", """
200: int $0x16
202: ret
""", "int $0x16"),
]


class Depths(unittest.TestCase):
    def test_depths(self):
        for name, body, expected in DEPTHS:
            with self.subTest(name):
                self.assertEqual(deepest(body), (expected, []))

    def test_refusals(self):
        for name, body, word in REFUSALS:
            with self.subTest(name):
                depth, problems = deepest(body)
                self.assertIsNone(depth)
                self.assertEqual(len(problems), 1)
                self.assertIn(word, problems[0])

    def test_the_deepest_path_names_each_step_at_its_depth(self):
        path, _ = check(image(FRAME + """
200: push %eax
202: call 0x300
205: pop %eax
207: ret
300: mov $0x3d00,%ax
303: int $0x21
305: ret
"""), stack=10_000)
        self.assertEqual(path.path, [("f", 2), ("g", 8), ("int 21h 3Dh", 8),
                                     ("critical_handler", 8 + CRITICAL_ENTRY),
                                     ("critical_handler+10h", 8 + CRITICAL_ENTRY + 2),
                                     ("int 21h 59h", 8 + CRITICAL_ENTRY + 2 + 16)])


class StackSize(unittest.TestCase):
    BODY = """
200: sub $0x40,%esp
204: add $0x40,%esp
208: ret
"""

    def test_a_stack_that_holds_the_deepest_path_and_the_margin(self):
        _, problems = check(image(FRAME + self.BODY), stack=2 + 0x40 + HARDWARE_MARGIN)
        self.assertEqual(problems, [])

    def test_a_stack_one_byte_short(self):
        _, problems = check(image(FRAME + self.BODY), stack=2 + 0x40 + HARDWARE_MARGIN - 1)
        self.assertEqual(len(problems), 1)
        self.assertIn("by 1", problems[0])


if __name__ == "__main__":
    unittest.main()
