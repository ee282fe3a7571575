"""build/QUORBEL.COM from its first instruction, on the 8086 model of i8086.py: the unpacking stub,
then the image's start-up, with FLAGS as an 8086, a 286 in real mode and a 386 keep them. An 8086
and a 286 end in the refusal, its text and status 255, having run no instruction that they lack;
so does a DOS older than 2.10, with its own text. A 386 reaches the first 386 instruction with the
code used before the first command copied into place, whatever interrupts come between any two
instructions on the way."""

import unittest

import i8086
from front import BUILD, map_symbol, unpack

CPU_REPORT = b"80386 or later required\r\n"
VERSION_REPORT = b"\r\nrun-time error R6004\r\n- DOS 2.10 or later required"
PRINT, END = 0x06, 0x4C


class StartUpTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.packed = (BUILD / "QUORBEL.COM").read_bytes()
        cls.image = (BUILD / "QUORBEL.BIN").read_bytes()
        map_text = (BUILD / "QUORBEL.map").read_text()
        cls.moved = {name: map_symbol(map_text, f"before_first_command_{name}")
                     for name in ("begin", "end", "load")}

    def start(self, cpu, version=(5, 0), interrupts=None):
        machine = i8086.Machine(self.packed, 0x1000, version, cpu=cpu, interrupts=interrupts)
        self.assertEqual(unpack(machine, self.packed), "reached")
        ended = machine.run(until=None)
        self.assertEqual(machine.outside, [], "bytes touched outside the block")
        return machine, ended

    def test_refuses_an_8086_and_a_286_before_any_instruction_they_lack(self):
        # (CPU, DOS version, what it prints); each with no interrupt and with one before every
        # instruction. An instruction the CPU lacks stops the run with an AssertionError.
        cases = {
            "8086": ("8086", (5, 0), CPU_REPORT),
            "286": ("286", (3, 30), CPU_REPORT),
            "8086 under DOS 2.10": ("8086", (2, 10), CPU_REPORT),
            "DOS 2.09 on an 8086": ("8086", (2, 9), VERSION_REPORT),
            "DOS 2.00 on a 386": ("386", (2, 0), VERSION_REPORT),
        }
        for (name, (cpu, version, printed)), interrupts in [
                (case, interrupts) for case in cases.items() for interrupts in (None, i8086.every_step)]:
            with self.subTest(name, interrupts=bool(interrupts)):
                machine, ended = self.start(cpu, version, interrupts)
                self.assertEqual(ended, "exit")
                self.assertEqual(machine.ended, ("exit", 255))
                self.assertEqual(bytes(machine.printed), printed)
                self.assertEqual(machine.calls, [0x30, 0x30] + [PRINT] * len(printed) + [END])

    def test_a_386_goes_on_with_the_code_copied_into_place(self):
        size = self.moved["end"] - self.moved["begin"]
        loaded = self.moved["load"] - 0x100
        modes = {"none": None, "every step": i8086.every_step, "one in 3": i8086.seeded(1, 3),
                 "one in 7": i8086.seeded(2, 7)}
        for mode, interrupts in modes.items():
            with self.subTest(interrupts=mode):
                machine, ended = self.start("386", interrupts=interrupts)
                self.assertEqual(ended, "386")
                self.assertEqual(machine.calls, [0x30, 0x30])
                self.assertEqual(bytes(machine.memory[self.moved["begin"]:self.moved["end"]]),
                                 self.image[loaded:loaded + size],
                                 "the code used before the first command, in its place")
                self.assertEqual(machine.df, 0, "direction flag")


if __name__ == "__main__":
    unittest.main()
