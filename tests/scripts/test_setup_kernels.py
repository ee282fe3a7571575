#!/usr/bin/env python3
"""scripts/setup kernels served from a local folder laid out as the repositories' host: a floppy
image holding the FreeDOS files, Enhanced DR-DOS's installed files, and the MS-DOS source tree as an
archive, all made from a kernels folder that is known good. What it fetches and builds must be that
folder's files byte for byte; a file with other bytes, or one the host lacks, stops it with one line
and leaves nothing behind.

    test_setup_kernels.py KERNELS-DIR
"""
import hashlib
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
KERNELS = Path(sys.argv.pop(1) if len(sys.argv) > 1 else ROOT.parent / "shared" / "dos-kernels")
PINS = ROOT / "scripts" / "lib" / "kernels"
FOLDERS = ("freedos-1.3", "edrdos-20250427", "msdos-4.00")


def pinned(folder, word):
    for line in (PINS / folder / "SOURCE.txt").read_text().splitlines():
        if line.strip().startswith(word + ":"):
            value = line.split(":", 1)[1].strip()
            return value.removeprefix("github:").split(",")[0]
    raise AssertionError(f"{folder}/SOURCE.txt names no {word}")


def checked_files(folder):
    """The paths SHA256SUMS of the project pins for FOLDER."""
    return [line.split(None, 1)[1].removeprefix("./")
            for line in (PINS / folder / "SHA256SUMS").read_text().splitlines() if line.strip()]


def raw(base, folder, path=""):
    return base / pinned(folder, "repository") / "raw" / pinned(folder, "commit") / path


def freedos_image(kernels, image):
    """A 1.44 MB floppy with FreeDOS's boot sector, KERNEL.SYS in its root, FreeCOM and the tools in
    FREEDOS\\BIN, as the public image has them."""
    source = kernels / "freedos-1.3"
    image.write_bytes((source / "BOOT12.BIN").read_bytes() + bytes(1440 * 1024 - 512))

    def mtool(command, *words):
        subprocess.run([command, "-i", str(image), *words], check=True, capture_output=True)

    mtool("mformat", "-k", "::")
    mtool("mmd", "::FREEDOS", "::FREEDOS/BIN")
    mtool("mcopy", str(source / "KERNEL.SYS"), "::KERNEL.SYS")
    mtool("mcopy", str(source / "COMMAND.COM"), *sorted(map(str, (source / "BIN").iterdir())), "::FREEDOS/BIN/")
    with open(image, "r+b") as floppy:  # mformat wrote a serial number of its own into it
        floppy.write((source / "BOOT12.BIN").read_bytes())


def serve(kernels, base):
    """The local folder that stands for the repositories' host."""
    raw(base, "freedos-1.3").mkdir(parents=True)
    freedos_image(kernels, raw(base, "freedos-1.3", "xtide.img"))
    edrdos = kernels / "edrdos-20250427"
    (raw(base, "edrdos-20250427") / "SVARDOS").mkdir(parents=True)
    for name in ("KERNEL.SYS", "COMMAND.COM"):
        shutil.copy(edrdos / name, raw(base, "edrdos-20250427", name))
    for tool in (edrdos / "BIN").iterdir():
        shutil.copy(tool, raw(base, "edrdos-20250427", "SVARDOS/" + tool.name))
    # The host's archive of a commit: every file under one folder named for the repository and commit.
    archive = base / pinned("msdos-4.00", "repository") / "archive" / (pinned("msdos-4.00", "commit") + ".tar.gz")
    archive.parent.mkdir(parents=True)
    top = f"MS-DOS-{pinned('msdos-4.00', 'commit')}/"
    with tarfile.open(kernels / "msdos-4.00" / "source" / "v4.0.tar.xz") as tree, \
            tarfile.open(archive, "w:gz") as out:
        for member in tree.getmembers():
            data = tree.extractfile(member) if member.isfile() else None
            member.name = top + member.name
            out.addfile(member, data)


def setup_kernels(base, dest):
    return subprocess.run([str(ROOT / "scripts" / "setup"), "kernels", "--base", base.as_uri(), str(dest)],
                          capture_output=True, text=True, timeout=900)


class SetupKernels(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="quorbel-kernels-")
        cls.base = Path(cls.folder.name) / "host"
        serve(KERNELS, cls.base)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def fresh(self, name):
        """A folder whose only entry is where the kernels go; it must be the only one after."""
        parent = Path(self.folder.name) / name
        parent.mkdir()
        return parent / "dos-kernels"

    def test_gets_every_file_of_the_known_kernels(self):
        dest = self.fresh("whole")
        done = setup_kernels(self.base, dest)
        self.assertEqual(done.returncode, 0, done.stderr + done.stdout)
        self.assertEqual(sorted(p.name for p in dest.parent.iterdir()), ["dos-kernels"])
        for folder in FOLDERS:
            for path in checked_files(folder):
                with self.subTest(file=f"{folder}/{path}"):
                    self.assertEqual(hashlib.sha256((dest / folder / path).read_bytes()).hexdigest(),
                                     hashlib.sha256((KERNELS / folder / path).read_bytes()).hexdigest())
            got = sorted(p.relative_to(dest / folder).as_posix() for p in (dest / folder).rglob("*")
                         if p.is_file())
            self.assertEqual(got, sorted(checked_files(folder) + ["SHA256SUMS", "SOURCE.txt"]))
        again = setup_kernels(self.base, dest)
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertEqual(again.stdout.count("already in"), len(FOLDERS), again.stdout)

    def test_a_file_with_other_bytes_stops_it_and_nothing_is_left(self):
        for folder, path, change in (
                ("edrdos-20250427", "SVARDOS/MEM.EXE", "does not match SHA256SUMS"),
                ("edrdos-20250427", "COMMAND.COM", "could not fetch")):
            with self.subTest(path=path, change=change):
                served = raw(self.base, folder, path)
                kept = served.read_bytes()
                if change == "could not fetch":
                    served.unlink()
                else:
                    served.write_bytes(kept[:100] + bytes([kept[100] ^ 1]) + kept[101:])
                try:
                    dest = self.fresh(path.replace("/", "_"))
                    done = setup_kernels(self.base, dest)
                finally:
                    served.write_bytes(kept)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
                self.assertIn(change, done.stderr)
                self.assertIn(path.split("/")[-1], done.stderr)
                self.assertEqual(list(dest.parent.iterdir()), [], "something was left behind")


if __name__ == "__main__":
    if not (KERNELS / "msdos-4.00" / "source" / "v4.0.tar.xz").is_file():
        print(f"skipped: no kernels folder known to be good at {KERNELS} to serve the files from")
        sys.exit(77)
    unittest.main()
