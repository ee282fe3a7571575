"""call_log: pairing the stamps into calls, and refusing logs that cannot be right."""

import sys
import unittest
from pathlib import Path

# The benchmark's readers live with the benchmark, in scripts/lib.
sys.path.insert(0, str(Path(__file__).resolve().parent.parent.parent / "scripts" / "lib"))

import call_log  # noqa: E402
from fake_log import CHILD, HELPER, PROGRAM, FakeLog  # noqa: E402


class Pairing(unittest.TestCase):
    def test_nested_calls_pair_with_their_own_returns(self):
        log = FakeLog().start(0x4B, HELPER).wait(5)
        log.start(0x4B, PROGRAM, bx=0x1B60).wait(3)
        log.call(0x3D, CHILD, 2, 1, ax=5).call(0x3F, CHILD, 7, 1, bx=5, cx=512, ax=512)
        log.back(0x4B, PROGRAM).wait(4).call(0x3D, PROGRAM, 2, 1, ax=2, carry=True)
        log.back(0x4B, HELPER)
        parsed = call_log.parse(log.data())
        self.assertEqual(parsed.helper, HELPER)
        self.assertEqual([(c.function, c.caller, c.start, c.end) for c in parsed.calls],
                         [(0x4B, HELPER, 100, 126), (0x4B, PROGRAM, 105, 119), (0x3D, CHILD, 108, 110),
                          (0x3F, CHILD, 111, 118), (0x3D, PROGRAM, 123, 125)])
        read = parsed.calls[3]
        self.assertEqual((read.bx, read.cx, read.ax, read.carry, read.dry), (5, 512, 512, False, False))
        self.assertTrue(parsed.calls[4].carry)

    def test_video_calls_pair_apart_from_dos_calls_of_the_same_number(self):
        log = FakeLog().start(0x0E, PROGRAM).wait(2).start(0x0E, PROGRAM, video=True).wait(3)
        log.back(0x0E, PROGRAM, video=True).wait(1).back(0x0E, PROGRAM)
        parsed = call_log.parse(log.data())
        self.assertEqual([(c.function, c.video, c.start, c.end) for c in parsed.calls],
                         [(0x0E, False, 100, 106), (0x0E, True, 102, 105)])

    def test_dry_calls_are_marked(self):
        parsed = call_log.parse(FakeLog().dry_calls(2, 3, 4).data())
        self.assertEqual([c.dry for c in parsed.calls], [True, True])


class Refused(unittest.TestCase):
    CASES = {
        "no head": lambda: b"",
        "another file": lambda: b"PR" + bytes(14),
        "lost stamps": lambda: FakeLog().dry_calls(1, 1, 1).data(lost=True),
        "a stamp cut short": lambda: FakeLog().dry_calls(1, 1, 1).data()[:-1],
        "a return without a start": lambda: FakeLog().back(0x3F, PROGRAM).data(),
        "a return of another call": lambda: FakeLog().start(0x3D, PROGRAM).back(0x3E, PROGRAM).data(),
        "a return from another program": lambda: FakeLog().start(0x3D, PROGRAM).back(0x3D, CHILD).data(),
        "a video return of a DOS call": lambda: FakeLog().start(0x0E, PROGRAM).back(0x0E, PROGRAM, video=True).data(),
        "a call that never returned": lambda: FakeLog().start(0x4B, HELPER).data(),
        "time going back": lambda: FakeLog().start(0x3D, PROGRAM).wait(-1).back(0x3D, PROGRAM).data(),
    }

    def test_each_bad_log_is_refused(self):
        for name, make in self.CASES.items():
            with self.subTest(name), self.assertRaises(ValueError):
                call_log.parse(make())


if __name__ == "__main__":
    unittest.main()
