#!/usr/bin/env python3
"""The try command on folders of screens made for the test: the picked screen lands where asked and
nowhere else, the screen is shown in colour as far as it is written, and both pictures are drawn."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(ROOT, "build")


def show_run(screens, output, png):
    return subprocess.run(
        [sys.executable, "-B", os.path.join(ROOT, "scripts", "lib", "show_run.py"), BUILD, screens,
         output, png], capture_output=True, text=True)


class Try(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.screens = os.path.join(self.folder.name, "screens")
        os.mkdir(self.screens)
        self.sources = {}
        for number in range(3):
            data = ("\x1b[1;3%dmscreen %d\x1b[0m\r\n" % (number + 1, number)).encode("ascii")
            self.sources["S%d.ANS" % number] = data
            with open(os.path.join(self.screens, "S%d.ANS" % number), "wb") as f:
                f.write(data)
        self.png = os.path.join(self.folder.name, "pictures", "screen.png")
        os.mkdir(os.path.dirname(self.png))

    def picked(self, output):
        with open(output, "rb") as f:
            copied = f.read()
        picked = [name for name, data in self.sources.items() if data == copied]
        self.assertEqual(len(picked), 1, "the output is none of the screens")
        return picked[0]

    def test_copies_one_screen_of_the_folder_and_draws_the_screen(self):
        output = os.path.join(self.folder.name, "out", "LOGON.ANS")
        done = show_run(self.screens, output, self.png)
        self.assertEqual(done.returncode, 0, done.stderr)
        picked = self.picked(output)
        view, _, said = done.stdout.partition("\n\nCopied ")
        self.assertTrue(said.startswith("%s to %s; Quorbel's exit status 0." % (picked, output)), said)
        self.assertIn("\x1b[95;40mQuorbel v3.03    by QXV\x1b[0m\n", view)  # light magenta, no blanks after
        self.assertTrue(view.splitlines()[-1].startswith("\x1b[92;40mCopy D:\\%s E:\\LOGON.ANS" % picked),
                        "the view goes on past the last written row")
        for picture in (self.png, self.png[:-4] + "-picked.png"):
            with open(picture, "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        self.assertEqual(sorted(os.listdir(self.screens)), sorted(self.sources), "the screens folder changed")

    def test_a_lower_case_name_gets_the_screen_and_the_upper_case_file_stays(self):
        out = os.path.join(self.folder.name, "out")
        os.mkdir(out)
        with open(os.path.join(out, "LOGON.ANS"), "wb") as f:
            f.write(b"not named")
        output = os.path.join(out, "logon.ans")
        done = show_run(self.screens, output, self.png)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("Copied %s to %s (DOS wrote LOGON.ANS)" % (self.picked(output), output), done.stdout)
        with open(os.path.join(out, "LOGON.ANS"), "rb") as f:
            self.assertEqual(f.read(), b"not named")
        self.assertEqual(sorted(os.listdir(out)), ["LOGON.ANS", "logon.ans"])

    def test_an_empty_folder_says_so_in_one_line(self):
        empty = os.path.join(self.folder.name, "empty")
        os.mkdir(empty)
        output = os.path.join(self.folder.name, "LOGON.ANS")
        done = show_run(empty, output, self.png)
        self.assertEqual((done.returncode, done.stdout), (1, ""))
        self.assertEqual(done.stderr, "%s: no screens in this folder, so there is nothing to pick\n" % empty)
        self.assertFalse(os.path.exists(output) or os.listdir(os.path.dirname(self.png)))


if __name__ == "__main__":
    unittest.main()
