#!/usr/bin/env python3
"""The release archive and floppy image: their members and the limits of the texts in them."""
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
COM = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(ROOT, "build", "QUORBEL.COM")


class Release(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.mkdtemp()
        subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "make_dist.py"), COM,
                        os.path.join(ROOT, "docs"), cls.out], check=True)
        with zipfile.ZipFile(os.path.join(cls.out, "QUORBEL.ZIP")) as z:
            cls.members = {i.filename: z.read(i) for i in z.infolist()}

    def lines(self, name):
        data = self.members[name]
        self.assertFalse(b"\n" in data.replace(b"\r\n", b""), name + ": a line end other than CR LF")
        self.assertTrue(data.endswith(b"\r\n"), name + ": the last line has no CR LF")
        return data[:-2].split(b"\r\n")

    def test_members(self):
        self.assertEqual(sorted(self.members), ["FILE_ID.DIZ", "QUORBEL.COM", "QUORBEL.TXT"])
        with open(COM, "rb") as f:
            self.assertEqual(self.members["QUORBEL.COM"], f.read())

    def test_manual(self):
        lines = self.lines("QUORBEL.TXT")
        for number, line in enumerate(lines, 1):
            self.assertLessEqual(len(line), 79, "QUORBEL.TXT line %d" % number)
            line.decode("cp437")
        text = b"\n".join(lines)
        for needed in (b"QUORBEL \\path\\to\\dir\\holding\\ansis picked-filename", b"COPYCMD=/Y",
                       b"DIRCMD=", b"COMSPEC", b"255", b"DOS 2.10", b"80386", b'"random"'):
            self.assertIn(needed, text)

    def test_file_id(self):
        lines = self.lines("FILE_ID.DIZ")
        self.assertLessEqual(len(lines), 10)
        self.assertTrue(lines[0].startswith(b"QUORBEL v3.03 - "))
        for line in lines:
            self.assertLessEqual(len(line), 45, line)
            self.assertTrue(all(32 <= b < 127 for b in line), line)

    def test_floppy_image_holds_the_same_files(self):
        image = os.path.join(self.out, "QUORBEL.IMG")
        self.assertEqual(os.path.getsize(image), 1474560)
        for name, data in self.members.items():
            copied = os.path.join(self.out, "from-image-" + name)
            subprocess.run(["mcopy", "-n", "-i", image, "::" + name, copied], check=True)
            with open(copied, "rb") as f:
                self.assertEqual(f.read(), data, name)


if __name__ == "__main__":
    unittest.main()
