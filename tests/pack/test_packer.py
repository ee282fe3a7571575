"""quorbel_pack run by hand on the build's files: again on the same inputs it writes the same
QUORBEL.COM; given its own output as an input, an input as its output, or a budget too small,
it stops with one line and leaves every file as it was."""

import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

BUILD = pathlib.Path(os.environ.get("QUORBEL_BUILD_DIR", "build"))
INPUTS = ["QUORBEL.BIN", "QUORBEL.map", "QUORBEL.stub", "QUORBEL.stub.map"]
INSTRUCTIONS = os.environ.get("QUORBEL_UNPACKING_INSTRUCTIONS", "38500")


class PackerTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.dir = pathlib.Path(folder.name)
        for name in INPUTS + ["QUORBEL.COM"]:
            shutil.copy(BUILD / name, self.dir / name)
        self.budget = str(len((BUILD / "QUORBEL.COM").read_bytes()))

    def pack(self, *names, budget=None):
        return subprocess.run([str(BUILD / "quorbel_pack"), *names, budget or self.budget, INSTRUCTIONS],
                              cwd=self.dir, capture_output=True, text=True)

    def contents(self):
        return {path.name: path.read_bytes() for path in self.dir.iterdir()}

    def test_packs_again_to_the_same_bytes(self):
        built = (self.dir / "QUORBEL.COM").read_bytes()
        for run in range(2):
            with self.subTest(run=run):
                result = self.pack(*INPUTS, "QUORBEL.COM")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual((self.dir / "QUORBEL.COM").read_bytes(), built)
        self.assertEqual(sorted(self.contents()), sorted(INPUTS + ["QUORBEL.COM"]),
                         "a file left beside the output")

    def test_refuses_and_leaves_every_file(self):
        # (arguments, what the line says)
        cases = {
            "its output as the image": (["QUORBEL.COM", *INPUTS[1:], "NEW.COM"],
                                        "the image is not as long as its map says"),
            "its output as the stub": ([*INPUTS[:2], "QUORBEL.COM", INPUTS[3], "NEW.COM"],
                                       "the stub is not as long as its map says"),
            "the image as the output": ([*INPUTS, "QUORBEL.BIN"], "is both an input and the output"),
            "the stub as the output": ([*INPUTS, "QUORBEL.stub"], "is both an input and the output"),
            "the maps swapped": (["QUORBEL.BIN", "QUORBEL.stub.map", "QUORBEL.stub", "QUORBEL.map",
                                  "QUORBEL.COM"], "no image_paragraph_count in the map"),
            "a stub already filled in": ([*INPUTS[:2], "FILLED.stub", INPUTS[3], "QUORBEL.COM"],
                                         "stub word stub_entry_jump is not a placeholder"),
        }
        filled = bytearray((self.dir / "QUORBEL.stub").read_bytes())
        filled[filled.index(b"\x34\x12")] = 0x99  # the first placeholder, that of the first field
        (self.dir / "FILLED.stub").write_bytes(filled)
        before = self.contents()
        for name, (arguments, says) in cases.items():
            with self.subTest(name):
                result = self.pack(*arguments)
                self.assertEqual(result.returncode, 1)
                self.assertIn(says, result.stderr)
                self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
                self.assertEqual(self.contents(), before)

    def test_over_its_budget_writes_nothing(self):
        before = self.contents()
        result = self.pack(*INPUTS, "NEW.COM", budget=str(int(self.budget) - 1))
        self.assertEqual(result.returncode, 1)
        self.assertIn("over its size budget", result.stderr)
        self.assertEqual(self.contents(), before)


if __name__ == "__main__":
    unittest.main()
