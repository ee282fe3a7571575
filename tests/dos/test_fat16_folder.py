"""fat16_folder: the entries written straight into an image are the files mtools and fsck see."""

import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "rig"))
import disks  # noqa: E402
import fat16_folder  # noqa: E402

OFFSET = disks.PARTITION_START * disks.SECTOR
ENV = dict(os.environ, MTOOLS_NO_VFAT="1")


def names(count):
    return [f"F{i:07d}.ANS" for i in range(count)]


class Fill(unittest.TestCase):
    def filled(self, count, folder="SCR"):
        with tempfile.TemporaryDirectory() as work:
            image = Path(work) / "c.img"
            disks.make_hard_disk(image)
            subprocess.run(["mmd", "-i", f"{image}{disks.PARTITION}", f"::{folder}"],
                           check=True, env=ENV)
            fat16_folder.fill(image, OFFSET, disks.dos_name(folder.encode()),
                              [disks.dos_name(n.encode()) for n in names(count)])
            listed = subprocess.run(["mdir", "-b", "-i", f"{image}{disks.PARTITION}",
                                     f"::{folder}"], capture_output=True, text=True, env=ENV).stdout
            data = bytearray(image.read_bytes())
            part = fat16_folder.Partition(data, OFFSET)
            first = part.at(part.root_folder(disks.dos_name(folder.encode())))
            self.assertEqual((data[first:first + 11], data[first + 32:first + 43]),
                             (b".          ", b"..         "), "the folder's own two entries")
            return [line.rpartition("/")[2] for line in listed.split()]

    def test_the_folder_lists_every_name_in_order_across_its_clusters(self):
        # 2 KB clusters hold 64 entries: none more, one cluster just full, then several.
        for count in (0, 62, 63, 500):
            with self.subTest(count=count):
                listed = self.filled(count)
                self.assertEqual(listed, names(count))

    def test_too_many_names_for_a_folder_are_refused(self):
        with self.assertRaises(AssertionError):
            self.filled(65535)


if __name__ == "__main__":
    unittest.main()
