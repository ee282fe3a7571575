#!/usr/bin/env python3
"""The release archive and floppy image: their members, the limits of the texts in them, and the
same bytes from every build of one commit."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
COM = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(ROOT, "build", "QUORBEL.COM")
ROOT_DIRECTORY = 19 * 512     # of a 1.44 MB floppy: behind the boot sector and two FATs of 9 sectors


def make_dist(com, out, **env):
    """Runs the release script as the dist target does, dated from the commit."""
    environment = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
    subprocess.run([sys.executable, "-B", os.path.join(ROOT, "scripts", "make_dist.py"), com,
                    os.path.join(ROOT, "docs"), out], check=True, env=dict(environment, **env))


def commit_time():
    done = subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%ct"], check=True,
                          capture_output=True, text=True)
    return int(done.stdout)


def dos_date_time(seconds):
    """The DOS directory date and time words of a moment in UTC (two-second steps)."""
    t = time.gmtime(seconds)
    return (t.tm_year - 1980) << 9 | t.tm_mon << 5 | t.tm_mday, t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec // 2


def root_entries(image):
    """(name, attribute, date, time) of each entry of the floppy's root directory, in order."""
    with open(image, "rb") as f:
        f.seek(ROOT_DIRECTORY)
        data = f.read(224 * 32)
    entries = []
    for offset in range(0, len(data), 32):
        entry = data[offset:offset + 32]
        if entry[0] == 0:
            break
        entries.append((entry[:11].decode("ascii"), entry[11], int.from_bytes(entry[24:26], "little"),
                        int.from_bytes(entry[22:24], "little")))
    return entries


class Release(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.mkdtemp()
        try:  # tearDownClass does not run when this fails: the folder goes here then
            make_dist(COM, cls.out)
            with zipfile.ZipFile(os.path.join(cls.out, "QUORBEL.ZIP")) as z:
                cls.infos = z.infolist()
                cls.members = {i.filename: z.read(i) for i in cls.infos}
        except BaseException:
            shutil.rmtree(cls.out)
            raise

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out)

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

    def test_dated_from_the_commit_in_a_fixed_order(self):
        seconds = commit_time()
        self.assertEqual([(i.filename, i.date_time) for i in self.infos],
                         [(name, time.gmtime(seconds - seconds % 2)[:6])
                          for name in ("QUORBEL.COM", "QUORBEL.TXT", "FILE_ID.DIZ")])
        self.assertEqual([(i.create_system, i.external_attr) for i in self.infos], [(0, 0x20)] * 3)
        date, day_time = dos_date_time(seconds)
        self.assertEqual(root_entries(os.path.join(self.out, "QUORBEL.IMG")),
                         [("QUORBEL    ", 0x08, date, day_time), ("QUORBEL COM", 0x20, date, day_time),
                          ("QUORBEL TXT", 0x20, date, day_time), ("FILE_ID DIZ", 0x20, date, day_time)])

    def test_a_second_build_gives_the_same_bytes(self):
        """Made later, from a fresh copy of the program, in another time zone."""
        with tempfile.TemporaryDirectory() as again:
            com = os.path.join(again, "QUORBEL.COM")
            shutil.copyfile(COM, com)
            time.sleep(2)  # the next tick of a DOS clock, so that a date taken from now would differ
            make_dist(com, again, TZ="XYZ-14")
            for name in ("QUORBEL.ZIP", "QUORBEL.IMG"):
                with open(os.path.join(self.out, name), "rb") as first, \
                        open(os.path.join(again, name), "rb") as second:
                    self.assertTrue(first.read() == second.read(), name + " differs between two builds")


if __name__ == "__main__":
    unittest.main()
