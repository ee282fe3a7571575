"""The unpacking stub at the front of build/QUORBEL.COM, run on the 8086 of i8086.py: for blocks
of each kind it either leaves build/QUORBEL.BIN at 100h and returns there, inside its block, or
refuses the way the start-up code does; and it never touches memory outside the block."""

import os
import pathlib
import re
import unittest

import i8086

BUILD = pathlib.Path(os.environ.get("QUORBEL_BUILD_DIR", "build"))
OUT_OF_MEMORY = ("exit", 255), b"Out of memory"


def image_paragraphs() -> int:
    found = re.search(r"^\s+0x([0-9a-f]+)\s+image_paragraph_count = ",
                      (BUILD / "QUORBEL.map").read_text(), re.M)
    return int(found.group(1), 16)


# The stub's first test of its block: mov ax, [2]; mov dx, cs; sub ax, dx; cmp ax, NEED. NEED is the
# image's paragraphs, or more where unpacking in place needs more room above the file.
BLOCK_TEST = bytes.fromhex("a10200 8cca 29d0 3d")


def needed_paragraphs(packed: bytes) -> int:
    at = packed.index(BLOCK_TEST, 0, 64) + len(BLOCK_TEST)
    return int.from_bytes(packed[at:at + 2], "little")


class StubTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.packed = (BUILD / "QUORBEL.COM").read_bytes()
        cls.image = (BUILD / "QUORBEL.BIN").read_bytes()
        cls.need = needed_paragraphs(cls.packed)
        cls.file = (0x100 + len(cls.packed) + 15) // 16

    def start(self, block, grow_to=None, version=(5, 0)):
        machine = i8086.Machine(self.packed, block, version, grow_to)
        machine.step()  # leave 100h, where the image starts once unpacked
        machine.run(until=0x100)
        self.assertEqual(machine.outside, [], "bytes touched outside the block")
        self.assertEqual(machine.overrun, [], "stream bytes written over before they were read")
        return machine

    def test_asks_for_the_image_at_least(self):
        self.assertGreaterEqual(self.need, image_paragraphs())

    def test_unpacks_the_image_and_enters_it(self):
        # (block DOS gave, the most it may grow to, DOS calls made)
        cases = {
            "a whole segment": (0x1000, None, [0x30]),
            "just the image": (self.need, None, [0x30]),
            "grown from short of the image": (self.need - 1, 0x1000, [0x30, 0x4A]),
            "grown from just past the frames": (self.file + 4, self.need, [0x30, 0x4A]),
        }
        for name, (block, grow_to, calls) in cases.items():
            with self.subTest(name):
                machine = self.start(block, grow_to)
                self.assertIsNone(machine.ended)
                self.assertEqual(machine.ip, 0x100)
                self.assertEqual(bytes(machine.memory[0x100:0x100 + len(self.image)]), self.image)
                self.assertEqual(machine.calls, calls)
                self.assertEqual(machine.df, 0, "direction flag")
                self.assertLessEqual(machine.r["sp"], machine.block * 16)
                self.assertGreaterEqual(machine.r["sp"], 0x100 + len(self.image) + 64,
                                        "the stack the image starts on lies on its own bytes")

    def test_refuses(self):
        # (block, the most it may grow to, DOS version, how it ends, printed, calls)
        cases = {
            "growth refused": (self.file + 8, self.file + 8, (5, 0), *OUT_OF_MEMORY,
                               [0x4A]),
            "growth one paragraph short": (self.file + 8, self.need - 1, (5, 0), *OUT_OF_MEMORY,
                                           [0x4A]),
            # The kernel's start frame lies on the file's last bytes: no growth is tried.
            "only the file": (self.file, 0x1000, (5, 0), *OUT_OF_MEMORY, []),
            "the file and 63 bytes": (self.file + 3, 0x1000, (5, 0), *OUT_OF_MEMORY, []),
            "DOS 1": (0x1000, None, (1, 0), ("psp0",), b"", []),
        }
        for name, (block, grow_to, version, ended, printed, calls) in cases.items():
            with self.subTest(name):
                machine = i8086.Machine(self.packed, block, version, grow_to)
                machine.run(until=None)
                self.assertEqual(machine.ended, ended)
                self.assertEqual(bytes(machine.printed), printed)
                self.assertEqual([c for c in machine.calls if c not in (0x06, 0x4C)], [0x30, *calls])
                self.assertEqual(machine.outside, [], "bytes touched outside the block")


if __name__ == "__main__":
    unittest.main()
