"""tally: the line that ends scripts/test, from a ctest JUnit file."""

import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts" / "lib"))
import tally  # noqa: E402

WHY = "no real DOS kernels in /x: scripts/setup kernels gets them"
JUNIT = f"""<?xml version="1.0" encoding="UTF-8"?>
<testsuite tests="5">
  <testcase name="host.a" status="run"/>
  <testcase name="dos.roads.job" status="run"/>
  <testcase name="realdos.freedos.roads.job" status="run"/>
  <testcase name="realdos.msdos4.roads.job" status="fail"><failure message="Failed"/></testcase>
  <testcase name="realdos.edrdos.roads.job" status="notrun">
    <skipped message="SKIP_RETURN_CODE=77"/>
    <system-out>SKIP edrdos:roads.job: {WHY}
</system-out>
  </testcase>
</testsuite>
"""


class Tally(unittest.TestCase):
    def line(self, junit: str) -> str:
        with tempfile.NamedTemporaryFile("w", suffix=".xml") as file:
            file.write(junit)
            file.flush()
            return tally.tally(file.name)

    def test_real_dos_tests_that_ran_failed_ones_too_and_those_skipped_with_why(self):
        self.assertEqual(self.line(JUNIT), f"real DOS: 2 tests ran, 1 skipped ({WHY})")

    def test_nothing_skipped_says_no_reason(self):
        ran = JUNIT[:JUNIT.index('  <testcase name="realdos.edrdos')] + "</testsuite>\n"
        self.assertEqual(self.line(ran), "real DOS: 2 tests ran, 0 skipped")


if __name__ == "__main__":
    unittest.main()
