"""The scripts and the rig they run on stand without the test tree: importing every module of
scripts/lib and rig/ loads nothing from tests/ and puts no folder of it on the import path."""

import json
import subprocess
import sys
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
TESTS = ROOT / "tests"

# Run in a fresh interpreter, so that nothing this test's own run imported is counted.
IMPORT_ALL = """
import json, sys
from pathlib import Path
sys.dont_write_bytecode = True
for folder in sys.argv[1:]:
    sys.path.insert(0, folder)
    for module in sorted(Path(folder).glob("*.py")):
        __import__(module.stem)
print(json.dumps({"path": sys.path,
                  "files": [m.__file__ for m in list(sys.modules.values())
                            if getattr(m, "__file__", None)]}))
"""


def under_tests(paths) -> list:
    return sorted({p for p in paths if p and Path(p).resolve().is_relative_to(TESTS)})


class StandAlone(unittest.TestCase):
    def test_scripts_and_rig_reach_nothing_of_the_tests(self):
        done = subprocess.run([sys.executable, "-B", "-c", IMPORT_ALL, str(ROOT / "rig"),
                               str(ROOT / "scripts" / "lib")],
                              capture_output=True, text=True, cwd=ROOT / "scripts")
        self.assertEqual(done.returncode, 0, done.stderr)
        seen = json.loads(done.stdout)
        self.assertEqual(under_tests(seen["files"]), [], "modules loaded from tests/")
        self.assertEqual(under_tests(seen["path"]), [], "tests/ on the import path")


if __name__ == "__main__":
    unittest.main()
