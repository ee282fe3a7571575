#!/usr/bin/env python3
"""The try command on a folder of screens made for the test: the picked screen lands where asked,
the screen is shown in colour, and both pictures are written."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(ROOT, "build")


class Try(unittest.TestCase):
    def test_copies_one_screen_of_the_folder_and_draws_the_screen(self):
        with tempfile.TemporaryDirectory() as folder:
            screens = os.path.join(folder, "screens")
            os.mkdir(screens)
            sources = {}
            for number in range(3):
                data = ("\x1b[1;3%dmscreen %d\x1b[0m\r\n" % (number + 1, number)).encode("ascii")
                name = "S%d.ANS" % number
                sources[name] = data
                with open(os.path.join(screens, name), "wb") as f:
                    f.write(data)
            output = os.path.join(folder, "out", "LOGON.ANS")
            shown = subprocess.run(
                [sys.executable, os.path.join(ROOT, "scripts", "lib", "show_run.py"), BUILD, screens, output,
                 output + ".png"], check=True, capture_output=True, text=True).stdout
            with open(output, "rb") as f:
                copied = f.read()
            picked = [name for name, data in sources.items() if data == copied]
            self.assertEqual(len(picked), 1, "the output is none of the screens")
            self.assertIn("Copied %s to %s." % (picked[0], output), shown)
            self.assertIn("\x1b[95;40mQuorbel v3.03    by QXV", shown)  # the banner in light magenta
            self.assertIn("Copy D:\\%s E:\\LOGON.ANS" % picked[0], shown)
            for picture in (output + ".png", output + "-picked.png"):
                with open(picture, "rb") as f:
                    self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
            self.assertEqual(sorted(os.listdir(screens)), sorted(sources), "the screens folder changed")


if __name__ == "__main__":
    unittest.main()
