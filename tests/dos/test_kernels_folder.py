"""Where the real systems' kernels are looked for, and what is missing there: the folder
QUORBEL_DOS_KERNELS names, else ../shared/dos-kernels beside the project, whichever folder the
rig lies in."""

import os
import sys
import tempfile
import unittest
from pathlib import Path
from unittest import mock

PROJECT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(PROJECT / "rig"))
import realdos_rig  # noqa: E402


def every_needed_file() -> list:
    return sorted({f for s in realdos_rig.real_systems() for f in realdos_rig.needed_files(s)})


def lay_out(folder: str, names: list, needed: list) -> None:
    """NAMES in FOLDER: a folder where another needed name lies in it, else an empty file."""
    for name in names:
        path = Path(folder) / name
        if any(other.startswith(name + "/") for other in needed):
            path.mkdir(parents=True, exist_ok=True)
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.touch()


class KernelsFolder(unittest.TestCase):
    def test_the_named_folder_else_the_one_beside_the_project(self):
        beside = PROJECT.parent / "shared" / "dos-kernels"
        for named, folder in [("/somewhere/kernels", Path("/somewhere/kernels")), ("", beside),
                              (None, beside)]:
            with self.subTest(named=named):
                environment = {k: v for k, v in os.environ.items() if k != "QUORBEL_DOS_KERNELS"}
                if named is not None:
                    environment["QUORBEL_DOS_KERNELS"] = named
                with mock.patch.dict(os.environ, environment, clear=True):
                    self.assertEqual(realdos_rig.kernels_folder_named(), folder)

    def test_a_folder_missing_one_file_is_named_with_that_file(self):
        needed = every_needed_file()
        with tempfile.TemporaryDirectory() as folder:
            lay_out(folder, needed[1:], needed)
            with mock.patch.dict(os.environ, {"QUORBEL_DOS_KERNELS": folder}):
                self.assertEqual(realdos_rig.missing_kernels(),
                                 f"no real DOS kernels in {folder} (1 files missing, {needed[0]} "
                                 f"the first): scripts/setup kernels gets them, or name their "
                                 f"folder in QUORBEL_DOS_KERNELS")
                self.assertIsNone(realdos_rig.kernels_folder())
                lay_out(folder, needed[:1], needed)
                self.assertEqual(realdos_rig.missing_kernels(), "")
                self.assertEqual(realdos_rig.kernels_folder(), Path(folder))


if __name__ == "__main__":
    unittest.main()
