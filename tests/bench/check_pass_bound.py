#!/usr/bin/env python3
"""The listing's two passes over 10,000 names at DOSBox's fixed cycles, each against bare 512-byte
reads of the same bytes, as scripts/bench measures them: a pass that takes longer than BOUND times
its reads fails. A slower pass keeps every result right (the fast path taking one line per call
instead of many, say), so only its time shows it. At fixed cycles the figure is the same in every
run (today 1.413 counting, 1.424 picking; one line per call: 5.2).

    check_pass_bound.py BUILD-DIR
"""
import os
import sys
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
BUILD = Path(sys.argv.pop(1) if len(sys.argv) > 1 else ROOT / "build").resolve()
sys.dont_write_bytecode = True
sys.path.insert(0, str(ROOT / "scripts" / "lib"))

import bench  # noqa: E402

NAMES, BOUND = 10000, 1.45


class PassBound(unittest.TestCase):
    def test_each_pass_within_its_bound_of_the_bare_reads(self):
        os.environ["QUORBEL_BUILD_DIR"] = str(BUILD)
        rows, ratios = bench.pass_rows(NAMES, *bench.timed_passes(NAMES))
        for what, ratio in zip(("counting", "picking"), ratios):
            with self.subTest(what):
                self.assertLessEqual(round(ratio, 3), BOUND, "\n".join(rows))


if __name__ == "__main__":
    unittest.main()
