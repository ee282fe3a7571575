#!/usr/bin/env python3
"""The manual's batch example, as the manual prints it, run under DOSBox: a run of Quorbel that did
its job logs nothing, one that did not leaves its line in the log."""
import os
import sys
import unittest
from pathlib import Path

sys.dont_write_bytecode = True
ROOT = Path(__file__).resolve().parent.parent.parent
sys.path.insert(0, str(ROOT / "rig"))
os.environ["QUORBEL_BUILD_DIR"] = sys.argv.pop(1) if len(sys.argv) > 1 else str(ROOT / "build")

import dosbox_rig  # noqa: E402

LOGON, LOGOFF = b"\x1b[1;35mwelcome\r\n", b"\x1b[1;36mgoodbye\r\n"


def example():
    """The lines of the manual's board batch file, up to the board program it starts."""
    text = (ROOT / "docs" / "QUORBEL.TXT").read_text(encoding="utf-8")
    block = text[text.index("\n    @ECHO OFF\n"):].split("\n\n")[0]
    lines = [line.strip() for line in block.strip("\n").split("\n")]
    return lines[:lines.index("BBS.EXE")]


def folder_test():
    """The manual's lines that test for the screens before Quorbel runs."""
    text = (ROOT / "docs" / "QUORBEL.TXT").read_text(encoding="utf-8")
    block = text[text.index("\n    IF NOT EXIST "):].split("\n\n")[0]
    return [line.strip() for line in block.strip("\n").split("\n")]


def run_example(before=(), logon_screens=True):
    """The example in a board's folders, with QUORBEL.COM unzipped into C:\\BBS as the README says."""
    program = (dosbox_rig.build_dir() / "QUORBEL.COM").read_bytes()
    files = {"BBS/QUORBEL.COM": program, "SCREENS/LOGOFF/GOODBYE.ANS": LOGOFF}
    if logon_screens:
        files["SCREENS/LOGON/WELCOME.ANS"] = LOGON
    return dosbox_rig.run(dosbox_rig.Scenario(
        batch=[*before, *example(), "ver set 5 0"], files=files, dirs=["BBS/TEXT", "SCREENS/LOGON"]))


class ManualBatch(unittest.TestCase):
    def test_a_run_that_did_its_job_logs_nothing(self):
        result = run_example()
        self.assertEqual(result.files.get("BBS/TEXT/LOGON.ANS"), LOGON)
        self.assertEqual(result.files.get("BBS/TEXT/LOGOFF.ANS"), LOGOFF)
        self.assertEqual(result.files.get("BBS/QUORBEL.LOG", b""), b"")

    def test_an_empty_screens_folder_is_logged_and_the_other_kind_still_copied(self):
        result = run_example(logon_screens=False)  # nothing to copy: status 1
        self.assertNotIn("BBS/TEXT/LOGON.ANS", result.files)
        self.assertEqual(result.files.get("BBS/TEXT/LOGOFF.ANS"), LOGOFF)
        self.assertEqual(result.files.get("BBS/QUORBEL.LOG"), b"Quorbel failed on LOGON\r\n")

    def test_a_run_that_did_not_is_logged(self):
        result = run_example(before=["ver set 2 0"])  # Quorbel refuses DOS 2.00 with status 255
        self.assertNotIn("BBS/TEXT/LOGON.ANS", result.files)
        self.assertEqual(result.files.get("BBS/QUORBEL.LOG"),
                         b"Quorbel failed on LOGON\r\nQuorbel failed on LOGOFF\r\n")


class ManualFolderTest(unittest.TestCase):
    def test_quorbel_runs_only_where_there_are_screens(self):
        for screens, copied in ((True, LOGON), (False, None)):
            with self.subTest(screens=screens):
                files = {"BBS/QUORBEL.COM": (dosbox_rig.build_dir() / "QUORBEL.COM").read_bytes()}
                if screens:
                    files["SCREENS/LOGON/WELCOME.ANS"] = LOGON
                result = dosbox_rig.run(dosbox_rig.Scenario(
                    batch=["CD \\BBS", *folder_test()], files=files, dirs=["BBS/TEXT"]))
                self.assertEqual(result.files.get("BBS/TEXT/LOGON.ANS"), copied)
                self.assertEqual(result.files.get("BBS/QUORBEL.LOG", b""), b"", "Quorbel ran and failed")


if __name__ == "__main__":
    unittest.main()
