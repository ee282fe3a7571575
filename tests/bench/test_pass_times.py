"""pass_times: the passes found among the program's calls, and the stamping taken out of them."""

import sys
import unittest
from pathlib import Path

# The benchmark's readers live with the benchmark, in scripts/lib.
sys.path.insert(0, str(Path(__file__).resolve().parent.parent.parent / "scripts" / "lib"))

import call_log  # noqa: E402
import pass_times  # noqa: E402
from fake_log import CHILD, HELPER, PROGRAM, FakeLog  # noqa: E402

IN_CALL, PER_CALL = 3, 10      # the dry calls: between their stamps, and start to start
DOS_READ, OWN = 40, 20         # a read's time in DOS; the program's time after each call


def call(log, function, caller, dos, own, **registers):
    """A stamped call: DOS's time plus the stamping's, then the caller's own time."""
    return log.call(function, caller, dos + IN_CALL, own + PER_CALL - IN_CALL, **registers)


def reads(log, caller, handle, sizes):
    for size in sizes:
        call(log, 0x3F, caller, DOS_READ, OWN, bx=handle, cx=512, ax=size)
    return log


def job_log(counting=(512, 512, 100, 0), picking=(512, 512), picking_end=0x4B, second_open=True):
    """The job: the DIR's interpreter (reading on the same handle), the counting pass, the
    picking pass and the copy command."""
    log = FakeLog().dry_calls(8, IN_CALL, PER_CALL - IN_CALL).start(0x4B, HELPER).wait(9)
    log.start(0x4B, PROGRAM).wait(9)
    call(log, 0x3D, CHILD, 0, OWN, ax=5)
    reads(log, CHILD, 5, (512, 0))
    log.back(0x4B, PROGRAM).wait(9)
    call(log, 0x3D, PROGRAM, 0, OWN, ax=2, carry=True)  # a failed open is no pass
    call(log, 0x3D, PROGRAM, 0, OWN, ax=5)
    reads(log, PROGRAM, 5, counting)
    call(log, 0x3E, PROGRAM, 0, OWN, bx=5)
    if second_open:
        call(log, 0x3D, PROGRAM, 0, OWN, ax=5)
        reads(log, PROGRAM, 5, picking)
    call(log, picking_end, PROGRAM, 0, OWN, bx=5)
    return call_log.parse(log.back(0x4B, HELPER).data())


def reader_log(sizes=(512, 512, 512, 7, 0)):
    log = FakeLog().dry_calls(8, IN_CALL, PER_CALL - IN_CALL).start(0x4B, HELPER).wait(9)
    call(log, 0x3D, PROGRAM, 0, OWN, ax=5)
    reads(log, PROGRAM, 5, sizes)
    call(log, 0x3E, PROGRAM, 0, OWN, bx=5)
    return call_log.parse(log.back(0x4B, HELPER).data())


class Passes(unittest.TestCase):
    def test_the_stamping_is_weighed_on_the_dry_calls(self):
        stamp = pass_times.stamping(job_log())
        self.assertEqual((stamp.per_call, stamp.in_call), (PER_CALL, IN_CALL))

    def test_each_pass_holds_its_own_reads_and_its_time_without_the_stamping(self):
        cases = {"the copy's exec ends the picking pass": 0x4B, "a close ends it": 0x3E}
        for name, end in cases.items():
            with self.subTest(name):
                log = job_log(picking_end=end)
                counting, picking = pass_times.passes(log)
                self.assertEqual(([c.ax for c in counting.reads], counting.bytes), ([512, 512, 100, 0], 1124))
                self.assertEqual(([c.ax for c in picking.reads], picking.bytes), ([512, 512], 1024))
                self.assertEqual(counting.time, OWN + 4 * (DOS_READ + OWN))
                self.assertEqual(picking.time, OWN + 2 * (DOS_READ + OWN))
                self.assertEqual(pass_times.in_dos(counting, log), 4 * DOS_READ)

    def test_bare_reads_of_as_many_reads_as_a_pass(self):
        log = reader_log()
        for wanted in (0, 1, 3, 5):
            with self.subTest(wanted=wanted):
                bare = pass_times.bare_reads(log, wanted)
                self.assertEqual(len(bare.reads), wanted)
                self.assertEqual(bare.time, OWN + wanted * (DOS_READ + OWN))

    def test_a_read_costs_what_dos_took_for_a_full_one(self):
        self.assertEqual(pass_times.read_cost(reader_log((512, 512, 512, 7, 0))), DOS_READ)


def run_log(children=2, runs=1):
    """CALLTIME's run of the program, which runs CHILDREN programs of 100 and 50 units."""
    log = FakeLog().dry_calls(8, IN_CALL, PER_CALL - IN_CALL)
    for _ in range(runs):
        log.start(0x4B, HELPER).wait(30)
        call(log, 0x3D, PROGRAM, DOS_READ, OWN, ax=5)
        for units in (100, 50)[:children]:
            log.start(0x4B, PROGRAM).wait(units + IN_CALL)
            call(log, 0x3D, CHILD, DOS_READ, OWN, ax=5)
            log.back(0x4B, PROGRAM).wait(OWN + PER_CALL - IN_CALL)
        log.back(0x4B, HELPER).wait(9)
    return call_log.parse(log.data())


class JobTimes(unittest.TestCase):
    def test_the_dir_and_the_copy_are_taken_out_of_the_program_s_time(self):
        job = pass_times.job_times(run_log())
        child = IN_CALL + DOS_READ + OWN + PER_CALL  # the exec's own stamp and the child's open
        self.assertEqual((job.listing, job.copy), (100 + child, 50 + child))
        # Loading, the open and what follows each program, without the stamping; what of an
        # exec's stamping lies between its own two stamps stays with the program it ran.
        self.assertEqual(job.own, 30 + DOS_READ + OWN + 2 * OWN - 2 * IN_CALL)

    def test_runs_without_the_dir_and_the_copy_are_refused(self):
        for name, log in {"one program run": lambda: run_log(children=1),
                          "two runs of the program": lambda: run_log(runs=2)}.items():
            with self.subTest(name), self.assertRaises(ValueError):
                pass_times.job_times(log())


class NeededCalls(unittest.TestCase):
    def test_loading_and_the_calls_a_job_needs_and_no_others(self):
        loading = FakeLog().dry_calls(8, IN_CALL, PER_CALL - IN_CALL)
        loading.start(0x4B, HELPER).wait(700).back(0x4B, HELPER)
        job = FakeLog().dry_calls(8, IN_CALL, PER_CALL - IN_CALL).start(0x4B, HELPER).wait(9)
        for function, dos, registers in (
                (0x30, 1000, {}),                      # not needed: the version
                (0x4E, 50, {"carry": True}),           # the first search, though it found nothing
                (0x3D, 1000, {"ax": 2, "carry": True}),  # a failed open
                (0x3D, 60, {"ax": 5}), (0x3F, 40, {"bx": 5, "ax": 512}), (0x3F, 41, {"bx": 5}),
                (0x3E, 7, {"bx": 5}), (0x3D, 61, {"ax": 5}), (0x3F, 42, {"bx": 5, "ax": 512}),
                (0x3E, 8, {"bx": 5}),
                (0x3E, 1000, {"bx": 6}), (0x4E, 1000, {}),  # a third close, a second search
                (0x41, 90, {}), (0x41, 1000, {})):      # the deletion; a second one
            call(job, function, PROGRAM, dos, OWN, **registers)
        job.start(0x10, PROGRAM, video=True).wait(1000).back(0x10, PROGRAM, video=True)
        job.back(0x4B, HELPER)
        self.assertEqual(pass_times.needed_calls(call_log.parse(job.data()), call_log.parse(loading.data())),
                         700 + 50 + 60 + 40 + 41 + 7 + 61 + 42 + 8 + 90)

    def test_one_run_gives_both_sides_without_the_programs_it_ran(self):
        # Every call stamped: the DIR's opens, reads, search and deletion stay out of both the
        # needed calls and the program's own time.
        loading = FakeLog().dry_calls(8, IN_CALL, PER_CALL - IN_CALL)
        loading.start(0x4B, HELPER).wait(700).back(0x4B, HELPER)
        job = FakeLog().dry_calls(8, IN_CALL, PER_CALL - IN_CALL).start(0x4B, HELPER).wait(9)
        call(job, 0x4E, PROGRAM, 50, OWN, carry=True)
        for _ in range(2):
            job.start(0x4B, PROGRAM).wait(IN_CALL)
            for function, registers in ((0x3D, {"ax": 7}), (0x3F, {"bx": 7, "ax": 512}),
                                        (0x3E, {"bx": 7}), (0x4E, {}), (0x41, {})):
                call(job, function, CHILD, 1000, OWN, **registers)
            job.back(0x4B, PROGRAM).wait(PER_CALL - IN_CALL)
            for function, dos, registers in ((0x3D, 60, {"ax": 5}), (0x3F, 40, {"bx": 5, "ax": 512}),
                                             (0x3E, 7, {"bx": 5})):
                call(job, function, PROGRAM, dos, OWN, **registers)
        call(job, 0x41, PROGRAM, 90, OWN)
        job.back(0x4B, HELPER)
        log = call_log.parse(job.data())
        self.assertEqual(pass_times.needed_calls(log, call_log.parse(loading.data())),
                         700 + 50 + 2 * (60 + 40 + 7) + 90)
        self.assertEqual(pass_times.job_times(log).own, 9 + 50 + 2 * (60 + 40 + 7) + 90 + 8 * OWN - 2 * IN_CALL)

    def test_a_loading_log_of_no_program_is_refused(self):
        loading = FakeLog().dry_calls(8, IN_CALL, PER_CALL - IN_CALL)
        with self.assertRaises(ValueError):
            pass_times.needed_calls(job_log(), call_log.parse(loading.data()))


class Refused(unittest.TestCase):
    CASES = {
        "one open": lambda: pass_times.passes(job_log(second_open=False)),
        "a picking pass ended by another open": lambda: pass_times.passes(job_log(picking_end=0x3D)),
        "a reader with too few reads": lambda: pass_times.bare_reads(reader_log(), 6),
        "a reader with no full read": lambda: pass_times.read_cost(reader_log((100, 0))),
        "no dry calls": lambda: pass_times.stamping(call_log.parse(
            call(FakeLog(), 0x3D, PROGRAM, 0, OWN, ax=5).data())),
        "no call of the program": lambda: pass_times.passes(call_log.parse(
            FakeLog().dry_calls(8, IN_CALL, PER_CALL - IN_CALL).data())),
    }

    def test_each_log_without_what_a_figure_needs_is_refused(self):
        for name, figure in self.CASES.items():
            with self.subTest(name), self.assertRaises(ValueError):
                figure()


if __name__ == "__main__":
    unittest.main()
