"""Call logs as CALLTIME writes them, made up for the host tests of call_log and pass_times."""

import sys
from pathlib import Path

# The benchmark's readers live with the benchmark, in scripts/lib.
sys.path.insert(0, str(Path(__file__).resolve().parent.parent.parent / "scripts" / "lib"))

from call_log import CARRY, DRY, RETURN, VIDEO  # noqa: E402

HELPER, PROGRAM, CHILD = 0x0191, 0x4240, 0x445B


class FakeLog:
    """Stamps in the order they are added; the clock moves on by what each call is given."""

    def __init__(self, helper: int = HELPER):
        self.helper, self.stamps, self.now = helper, [], 100

    def stamp(self, function, what, caller, first, second):
        self.stamps.append((function, what, caller, first, second, self.now))

    def wait(self, units):
        self.now += units
        return self

    def start(self, function, caller, bx=0, cx=0, dry=False, video=False):
        self.stamp(function, (DRY if dry else 0) | (VIDEO if video else 0), caller, bx, cx)
        return self

    def back(self, function, caller, ax=0, carry=False, dry=False, video=False):
        self.stamp(function, RETURN | (CARRY if carry else 0) | (DRY if dry else 0)
                   | (VIDEO if video else 0), caller, ax, 0)
        return self

    def call(self, function, caller, inside, after, bx=0, cx=0, ax=0, carry=False, dry=False):
        """A call that takes INSIDE units between its stamps, then AFTER units before the next."""
        self.start(function, caller, bx, cx, dry).wait(inside)
        return self.back(function, caller, ax, carry, dry).wait(after)

    def dry_calls(self, count, inside, between):
        for _ in range(count):
            self.call(0x3F, self.helper, inside, between, dry=True)
        return self

    def data(self, lost: bool = False) -> bytes:
        head = b"CT" + self.helper.to_bytes(2, "little") + len(self.stamps).to_bytes(2, "little")
        head += bytes([1 if lost else 0]) + bytes(9)
        body = b"".join(bytes([f, what]) + caller.to_bytes(2, "little") + a.to_bytes(2, "little")
                        + b.to_bytes(2, "little") + time.to_bytes(4, "little")
                        for f, what, caller, a, b, time in self.stamps)
        return head + body
