"""The system records and the registry: a fact a record lacks fails loudly, a case runs where its
needs are offered, and what only DOSBox runs is what no real kernel can show."""

import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "rig"))
import e2e  # noqa: E402
import registry  # noqa: E402
from systems import DOSBOX, MissingFact, Record, System  # noqa: E402

RUNNER = Record("a runner", machines=False, fixed_cycles=False)
KERNEL = Record("a kernel", tells_version=True, raises_disk_errors=True, enforces_read_only=True)
LISTS, NO_LIST = Record("one", lists_bare=True), Record("another", lists_bare=False)
FAKES = {s.name: s for s in (System("a", RUNNER, KERNEL, LISTS),
                             System("b", RUNNER, KERNEL, NO_LIST))}


class Records(unittest.TestCase):
    def test_a_fact_the_record_lacks_names_record_and_fact(self):
        with self.assertRaisesRegex(MissingFact, "the record of one holds no fact 'tail_tab'"):
            LISTS.tail_tab  # noqa: B018

    def test_a_need_no_system_record_holds_fails_too(self):
        with self.assertRaises(MissingFact):
            System("c", Record("bare"), KERNEL, LISTS).offers("machine")


class Needs(unittest.TestCase):
    def test_a_case_runs_where_every_need_is_offered(self):
        for needs, systems in [((), ("a", "b")), (("listing",), ("a",)),
                               (("no_listing",), ("b",)), (("listing", "version"), ("a",)),
                               (("machine",), ())]:
            with self.subTest(needs=needs):
                self.assertEqual(registry.systems_for(needs, FAKES), systems)

    def test_kept_to_one_system_with_the_needs_no_other_offers(self):
        cases = {"x": registry.Case(None, ("listing", "version"), ("a",)),
                 "y": registry.Case(None, (), ("a", "b"))}
        self.assertEqual(registry.kept_to("a", cases, FAKES), {"x": ["listing"]})


HERE = Path(__file__).resolve().parent
# The case modules loaded while the current system's records hold no fact at all.
LOAD_WITH_EMPTY_RECORDS = f"""
import sys
sys.path.insert(0, {str(HERE)!r})
sys.path.insert(0, {str(HERE.parents[1] / 'rig')!r})
import rig, systems
empty = systems.Record("a record of nothing")
rig._current = systems.System("none", empty, empty, empty)
import e2e
e2e.load_cases()
"""


class Cases(unittest.TestCase):
    def test_loading_the_cases_asks_no_record_for_a_fact(self):
        loaded = subprocess.run([sys.executable, "-B", "-c", LOAD_WITH_EMPTY_RECORDS],
                                capture_output=True, text=True,
                                env=dict(os.environ, QUORBEL_BUILD_DIR="unused"))
        self.assertEqual(loaded.returncode, 0, loaded.stderr)

    def test_dosbox_alone_runs_only_what_needs_its_display_adapters_or_cycles(self):
        os.environ.setdefault("QUORBEL_BUILD_DIR", "unused")
        e2e.load_cases()
        reasons = {need for needs in registry.kept_to(DOSBOX).values() for need in needs}
        self.assertLessEqual(reasons, {"machine", "cycles"})


class WithoutKernels(unittest.TestCase):
    def run_case(self, require: str):
        with tempfile.TemporaryDirectory() as empty:
            return subprocess.run(
                [sys.executable, "-B", str(HERE / "e2e.py"), "freedos:roads.no_arguments"],
                capture_output=True, text=True,
                env=dict(os.environ, QUORBEL_BUILD_DIR="unused", QUORBEL_DOS_KERNELS=empty,
                         QUORBEL_REQUIRE_REAL_DOS=require))

    def test_a_real_dos_case_is_skipped_saying_why_and_what_gets_the_kernels(self):
        done = self.run_case("")
        self.assertEqual(done.returncode, 77, done.stdout + done.stderr)
        self.assertIn("SKIP freedos:roads.no_arguments: no real DOS kernels in", done.stdout)
        self.assertIn("scripts/setup kernels", done.stdout)

    def test_required_it_fails_instead(self):
        done = self.run_case("1")
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        self.assertIn("FAIL freedos:roads.no_arguments", done.stdout)


if __name__ == "__main__":
    unittest.main()
