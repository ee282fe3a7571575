#!/usr/bin/env python3
"""The try command on folders of screens made for the test: the picked screen lands where asked and
nowhere else, the screen is shown in colour as far as it is written, and both pictures are drawn;
and tries in a row, each at the host's time of day, spread over the screens as a fair draw does."""
import collections
import os
import random
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(ROOT, "build")
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "scripts", "lib"))

import show_run  # noqa: E402


def try_folder(screens, output, png):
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
        done = try_folder(self.screens, output, self.png)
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
        done = try_folder(self.screens, output, self.png)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("Copied %s to %s (DOS wrote LOGON.ANS)" % (self.picked(output), output), done.stdout)
        with open(os.path.join(out, "LOGON.ANS"), "rb") as f:
            self.assertEqual(f.read(), b"not named")
        self.assertEqual(sorted(os.listdir(out)), ["LOGON.ANS", "logon.ans"])

    def test_a_picked_folder_is_named_as_a_folder(self):
        inner = os.path.join(self.screens, "INNER")
        os.mkdir(inner)
        for name, data in (("A.ANS", b"inner a\r\n"), ("B.ANS", b"inner b\r\n")):
            with open(os.path.join(inner, name), "wb") as f:
                f.write(data)
        output = os.path.join(self.folder.name, "LOGON.ANS")
        for _ in range(40):  # the folder is one of four names: missed by 40 tries once in 100,000
            done = try_folder(self.screens, output, self.png)
            if "a folder" in done.stdout:
                break
            self.assertIn("\n\nCopied S", done.stdout)
        self.assertEqual(done.returncode, 1)
        self.assertIn("\n\nQuorbel picked INNER, a folder in %s, not a screen: COPY copied the files in it "
                      "one after another to %s, which holds INNER/B.ANS now (Quorbel's exit status 0). "
                      % (self.screens, output), done.stdout)
        with open(output, "rb") as f:
            self.assertEqual(f.read(), b"inner b\r\n")

    def test_an_empty_folder_says_so_in_one_line(self):
        empty = os.path.join(self.folder.name, "empty")
        os.mkdir(empty)
        output = os.path.join(self.folder.name, "LOGON.ANS")
        done = try_folder(empty, output, self.png)
        self.assertEqual((done.returncode, done.stdout), (1, ""))
        self.assertEqual(done.stderr, "%s: no screens in this folder, so there is nothing to pick\n" % empty)
        self.assertFalse(os.path.exists(output) or os.listdir(os.path.dirname(self.png)))


class TriesInARow(unittest.TestCase):
    """50 tries on four screens, each at the time of day that a try gives the program, read from the
    host's clock a few hundredths apart. A fair draw leaves some screen fewer than 4 times in 50
    once in about 500 runs (1 - P(every count >= 4), multinomial 50 x 1/4: 0.0020); a clock whose
    hundredths stay the same from try to try picks by the second alone and fails it. The tries run
    in one DOSBox session, each twice, the second time in the reverse order: each pick must follow
    from its clock alone, as in a DOSBox started afresh for each try."""
    TRIES, SCREENS, AT_LEAST = 50, 4, 4

    def test_each_screen_comes_at_least_4_times_in_50(self):
        clocks = []
        for _ in range(self.TRIES):
            clocks.append(show_run.dos_time(time.time()))
            time.sleep(random.uniform(0, 0.05))
        screens = {f"SCR/S{number}.ANS": b"screen %d\r\n" % number for number in range(self.SCREENS)}
        order = list(range(self.TRIES))
        runs = [("A", try_) for try_ in order] + [("B", try_) for try_ in reversed(order)]
        os.environ["QUORBEL_BUILD_DIR"] = os.path.abspath(BUILD)
        result = show_run.dosbox_rig.run(show_run.dosbox_rig.Scenario(
            batch=[show_run.quorbel_line("C:\\SCR", f"C:\\OUT\\{run}{try_:02d}.ANS", clocks[try_])
                   for run, try_ in runs],
            files=screens, dirs=["OUT"], timeout=90))

        def picked(name):
            copied = result.files.get(f"OUT/{name}.ANS")
            return next((screen for screen, data in screens.items() if data == copied), None)

        picks = [picked(f"A{try_:02d}") for try_ in order]
        self.assertNotIn(None, picks, "a try copied none of the screens")
        self.assertEqual([picked(f"B{try_:02d}") for try_ in order], picks,
                         "the same clock picked another screen later in the session")
        counts = collections.Counter(picks)
        self.assertGreaterEqual(min(counts.get(name, 0) for name in screens), self.AT_LEAST,
                                f"picks {sorted(counts.items())} at the clocks {clocks}")


class DosTime(unittest.TestCase):
    def test_the_hundredths_are_the_hosts(self):
        for now, hundredths in ((1000.0, 0), (1000.015625, 1), (1000.5, 50), (1000.984375, 98), (1000.9990234375, 99)):
            with self.subTest(now=now):
                local = time.localtime(now)
                self.assertEqual(show_run.dos_time(now),
                                 (local.tm_hour, local.tm_min, local.tm_sec, hundredths))


if __name__ == "__main__":
    unittest.main()
