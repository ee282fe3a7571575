"""The unpacking stub at the front of build/QUORBEL.COM, run on the 8086 of i8086.py: for blocks
of each kind it either leaves build/QUORBEL.BIN at 100h and returns there, inside its block, or
refuses the way the start-up code does; and it never touches memory outside the block, with an
interrupt taken between any two of its instructions too. The same stub packed in front of sample
images of many sizes and contents (pack_samples) unpacks each, and with the output one byte lower
against the stream than the packer allows, the output runs over it."""

import os
import pathlib
import re
import subprocess
import tempfile
import unittest

import i8086
from front import BUILD, map_symbol, stub_word, unpack

OUT_OF_MEMORY = ("exit", 255), b"Out of memory"
INSTRUCTIONS = os.environ.get("QUORBEL_UNPACKING_INSTRUCTIONS", "38500")


def image_paragraphs() -> int:
    return map_symbol((BUILD / "QUORBEL.map").read_text(), "image_paragraph_count")


def needed_paragraphs(packed: bytes) -> int:
    """The block the stub tests for: the image's paragraphs, or more where unpacking in place needs
    more room above the file."""
    return stub_word(packed, "stub_need_check")


class StubTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.packed = (BUILD / "QUORBEL.COM").read_bytes()
        cls.image = (BUILD / "QUORBEL.BIN").read_bytes()
        cls.need = needed_paragraphs(cls.packed)
        cls.file = (0x100 + len(cls.packed) + 15) // 16

    def start(self, block, grow_to=None, interrupts=None):
        machine = i8086.Machine(self.packed, block, grow_to=grow_to, interrupts=interrupts)
        self.assertEqual(unpack(machine, self.packed), "reached")
        self.assertEqual(machine.outside, [], "bytes touched outside the block")
        self.assertEqual(machine.overrun, [], "stream bytes written over before they were read")
        return machine

    def test_asks_for_the_image_at_least(self):
        self.assertGreaterEqual(self.need, image_paragraphs())

    def test_unpacks_the_image_and_enters_it(self):
        # (block DOS gave, the most it may grow to, DOS calls made); each with no interrupt and
        # with one before every instruction. A block grown from one just past the frames has
        # the stack DOS set on the bytes being moved.
        cases = {
            "a whole segment": (0x1000, None, [0x30]),
            "just the image": (self.need, None, [0x30]),
            "grown from short of the image": (self.need - 1, 0x1000, [0x30, 0x4A]),
            "grown from just past the frames": (self.file + 4, self.need, [0x30, 0x4A]),
        }
        for (name, (block, grow_to, calls)), interrupts in [
                (case, interrupts) for case in cases.items() for interrupts in (None, i8086.every_step)]:
            with self.subTest(name, interrupts=bool(interrupts)):
                machine = self.start(block, grow_to, interrupts)
                self.assertEqual(machine.taken > 0, bool(interrupts))
                self.assertIsNone(machine.ended)
                self.assertEqual(machine.ip, 0x100)
                self.assertEqual(bytes(machine.memory[0x100:0x100 + len(self.image)]), self.image)
                self.assertEqual(machine.calls, calls)
                self.assertEqual(machine.df, 0, "direction flag")
                self.assertLessEqual(machine.r["sp"], machine.block * 16)
                self.assertGreaterEqual(machine.r["sp"], 0x100 + len(self.image) + 64,
                                        "the stack the image starts on lies on its own bytes")

    def test_unpacks_within_its_time_as_the_packer_counts(self):
        # From the first instruction to the image's entry, as many as the packer counted when it
        # chose how tightly to pack, within the build's bound (CMakeLists.txt).
        machine = self.start(0x1000)
        with tempfile.TemporaryDirectory() as folder:
            packed = pathlib.Path(folder) / "QUORBEL.COM"
            result = subprocess.run(
                [str(BUILD / "quorbel_pack"), *(str(BUILD / name) for name in
                                                ("QUORBEL.BIN", "QUORBEL.map", "QUORBEL.stub", "QUORBEL.stub.map")),
                 str(packed), str(len(self.packed)), INSTRUCTIONS], capture_output=True, text=True, check=True)
            self.assertEqual(packed.read_bytes(), self.packed, "packed again, not the build's file")
        counted = int(re.search(r"unpacked in (\d+) instructions", result.stdout).group(1))
        self.assertEqual(machine.steps, counted)
        self.assertLessEqual(machine.steps, int(INSTRUCTIONS))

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
            "DOS 1": (0x1000, None, (1, 0), ("int20",), b"", []),
        }
        for name, (block, grow_to, version, ended, printed, calls) in cases.items():
            with self.subTest(name):
                machine = i8086.Machine(self.packed, block, version, grow_to,
                                        interrupts=i8086.every_step)
                machine.run(until=None)
                self.assertEqual(machine.ended, ended)
                self.assertEqual(bytes(machine.printed), printed)
                self.assertEqual([c for c in machine.calls if c not in (0x06, 0x4C)], [0x30, *calls])
                self.assertEqual(machine.outside, [], "bytes touched outside the block")


class SamplesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.dir = pathlib.Path(cls.folder.name)
        subprocess.run([str(BUILD / "tests" / "pack" / "pack_samples"), str(BUILD / "QUORBEL.stub"),
                        str(BUILD / "QUORBEL.stub.map"), str(cls.dir)], check=True)
        cls.samples = [(name, int(need), int(instructions)) for name, need, instructions in
                       (line.split() for line in (cls.dir / "samples.txt").read_text().splitlines())]

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_each_unpacks_in_place_inside_its_block(self):
        for name, need, instructions in self.samples:
            image = (self.dir / f"{name}.img").read_bytes()
            packed = (self.dir / f"{name}.com").read_bytes()
            # A whole segment, and a block grown from one just past the file's frames, with
            # interrupts at steps the seed picks.
            file = (0x100 + len(packed) + 15) // 16
            for block, grow_to in ((0x1000, None), (file + 4, 0x1000)):
                with self.subTest(name, block=block):
                    machine = i8086.Machine(packed, block, grow_to=grow_to,
                                            interrupts=i8086.seeded(block, 20))
                    self.assertEqual(unpack(machine, packed), "reached")
                    self.assertEqual(bytes(machine.memory[0x100:0x100 + len(image)]), image)
                    self.assertEqual(machine.outside, [], "bytes touched outside the block")
                    self.assertEqual(machine.overrun, [], "stream bytes written over before read")
                    self.assertGreaterEqual(machine.block, need)
                    self.assertEqual(machine.decoder_steps, instructions,
                                     "the decoder's instructions against the packer's count")

    def test_output_below_its_place_overruns_the_stream(self):
        lowered = [name for name, *_ in self.samples if (self.dir / f"{name}.low.com").exists()]
        self.assertIn("noise_then_a_run", lowered)
        for name in lowered:
            with self.subTest(name):
                packed = (self.dir / f"{name}.low.com").read_bytes()
                machine = i8086.Machine(packed, 0x1000)
                try:
                    unpack(machine, packed)
                except AssertionError:
                    pass  # the spoilt stream may run the decoder off its rails, after the overrun
                self.assertNotEqual(machine.overrun, [])


if __name__ == "__main__":
    unittest.main()
