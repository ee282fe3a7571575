"""The benchmark's helpers and readings: CALLTIME's stamps of READER's and the job's calls, what
a read costs at DOSBox's fixed cycles, and the block's parts against the block DOS holds."""

import sys
from pathlib import Path

import checks
import rig
import probe_log
from batch import ONE_SCREEN, status, with_comspec
from registry import case, table
from scenario import build_dir

# The benchmark's readers of call logs and link maps live with the benchmark, in scripts/lib.
sys.path.insert(0, str(Path(__file__).resolve().parent.parent.parent / "scripts" / "lib"))
import call_log  # noqa: E402
import link_map  # noqa: E402
import pass_times  # noqa: E402

OPEN, CLOSE, READ = 0x3D, 0x3E, 0x3F
ONE_TICK = 0x10000  # fine-time units


def data(size: int) -> bytes:
    return bytes(i % 251 for i in range(size))


def listing(names: int) -> bytes:
    return b"".join(b"F%07d.ANS\r\n" % i for i in range(names))


def job(log: str) -> list:
    """The job under CALLTIME, the probe handing it C:\\LISTING.DAT for its DIR (COMSPEC set for
    CALLTIME alone, which hands it on to the job)."""
    return ["set PROBEDO=LN",
            f"WITHENV COMSPEC=C:\\PROBE.COM C:\\CALLTIME.COM {log} C:\\QUORBEL.COM C:\\SCR "
            "C:\\OUT.ANS>NUL", status(log[:-3])]


@table("bench.reader_reads_512_bytes_at_a_time_until_none_are_left", {
    f"{size}_bytes": {"size": size} for size in (0, 1, 511, 512, 513, 1500, 4096)})
def check_reader(size):
    result = rig.run(rig.Scenario(batch=[
        "CALLTIME R.CT C:\\READER.COM C:\\DATA.DAT", status("RUN")], files={"DATA.DAT": data(size)}))
    checks.status(result, "RUN", 0)
    log = call_log.parse(result.files["R.CT"])
    calls = pass_times.program_calls(log)
    handle = calls[0].ax
    got = [(c.function, c.bx if c.function != OPEN else None, c.cx if c.function == READ else None,
            c.ax if c.function == READ else None, c.carry) for c in calls]
    sizes = [512] * (size // 512) + ([size % 512] if size % 512 else []) + [0]
    checks.equal(got, [(OPEN, None, None, None, False), *[(READ, handle, 512, n, False) for n in sizes],
                       (CLOSE, handle, None, None, False)], "the reader's calls as stamped")
    checks.true(all(c.start <= c.end for c in log.calls), "every call returns after it starts")


@case("bench.calltime_ends_as_its_program_ended_and_stamps_failures")
def check_calltime_status():
    # A resize refused at start-up makes QUORBEL end with 255, a status no helper gives itself;
    # DOSFAIL ends as QUORBEL ended.
    result = rig.run(rig.Scenario(batch=[
        "CALLTIME Q.CT C:\\DOSFAIL.COM 4A 7 0 1 C:\\QUORBEL.COM C:\\SCR C:\\OUT.ANS>NUL",
        status("QUORBEL"), "CALLTIME N.CT C:\\NOSUCH.COM", status("NONE"),
        "CALLTIME M.CT C:\\READER.COM C:\\NOSUCH.DAT", status("MISSING")], files=ONE_SCREEN))
    checks.status(result, "QUORBEL", 255)
    checks.status(result, "NONE", 254)
    checks.status(result, "MISSING", 254)
    opened = pass_times.program_calls(call_log.parse(result.files["M.CT"]))
    checks.equal([(c.function, c.carry, c.ax) for c in opened], [(OPEN, True, 2)],
                 "the reader's one call: an open that failed, file not found")


@case("bench.calltime_gives_back_the_dos_vector")
def check_calltime_unhooks():
    # A hook left behind would send the next program's calls into memory it no longer owns:
    # READER, loaded where CALLTIME was, and a second CALLTIME must run as the first did.
    result = rig.run(rig.Scenario(batch=[
        "CALLTIME A.CT C:\\READER.COM C:\\DATA.DAT", status("FIRST"), "READER C:\\DATA.DAT",
        status("BARE"), "CALLTIME B.CT C:\\READER.COM C:\\DATA.DAT", status("SECOND")],
        files={"DATA.DAT": data(1500)}, timeout=20))
    for name in ("FIRST", "BARE", "SECOND"):
        checks.status(result, name, 0)
    first, second = (call_log.parse(result.files[name]) for name in ("A.CT", "B.CT"))
    shape = [[(c.function, c.caller, c.bx, c.cx, c.ax) for c in log.calls] for log in (first, second)]
    checks.equal(shape[1], shape[0], "the second run's calls")


@case("bench.the_clock_starts_at_0_so_that_each_session_runs_alike", needs="cycles")
def check_clock_restarted():
    runs = []
    for _ in range(2):
        result = rig.run(rig.Scenario(batch=job("J.CT"), files={"LISTING.DAT": listing(300)},
                                                    dirs=["SCR"], cycles="fixed 50000", core="normal"))
        checks.status(result, "J", 0)
        runs.append([tuple(c.__dict__.values()) for c in call_log.parse(result.files["J.CT"]).calls])
    checks.true(runs[0][0][2] < ONE_TICK, f"first stamp at {runs[0][0][2]}")
    differs = [i for i, (first, second) in enumerate(zip(*runs)) if first != second]
    checks.equal((len(runs[1]), differs[:1]), (len(runs[0]), []), "stamps, and the first that differs")


@case("bench.the_passes_of_the_job_read_the_listing_and_no_more")
def check_passes():
    names = 1000
    result = rig.run(rig.Scenario(batch=job("J.CT"), files={"LISTING.DAT": listing(names)},
                                                dirs=["SCR"], cycles="fixed 50000", core="normal"))
    checks.status(result, "J", 0)
    counting, picking = pass_times.passes(call_log.parse(result.files["J.CT"]))
    checks.equal((counting.bytes, len(counting.reads)), (names * 14, names * 14 // 512 + 2),
                 "bytes and reads of the counting pass: the whole listing, then one read more")
    checks.true(0 < len(picking.reads) <= len(counting.reads), f"{len(picking.reads)} picking reads")
    checks.equal(picking.bytes, min(512 * len(picking.reads), names * 14), "bytes of the picking pass")
    if rig.runner().clock_counts_instructions:  # else the disk waits with the host's load
        checks.true(0 < picking.time < counting.time, "the picking pass takes less than the counting one")


@table("bench.a_512_byte_read_costs_emulated_time_at_fixed_cycles", {
    f"cycles_{cycles}": {"cycles": cycles} for cycles in (20000, 80000)}, needs="cycles")
def check_read_cost(cycles):
    # DOSBox charges a read about 4 cycles a byte, the same at any cycles setting; what the bench's
    # pass/read ratio stands on.
    result = rig.run(rig.Scenario(
        batch=["CALLTIME R.CT C:\\READER.COM C:\\DATA.DAT"], files={"DATA.DAT": data(64 * 512)},
        cycles=f"fixed {cycles}", core="normal"))
    cost = pass_times.read_cost(call_log.parse(result.files["R.CT"])) * cycles * 1000 / call_log.TIMER_HZ
    checks.true(1700 <= cost <= 2400, f"a 512-byte read cost {cost:.0f} cycles")


@case("bench.the_parts_of_the_block_add_up_to_the_block_dos_holds")
def check_block_parts():
    result = rig.run(rig.Scenario(batch=[
        "set PROBEDO=X", with_comspec("C:\\PROBE.COM", "C:\\SCR C:\\OUT.ANS", redirect="NUL")],
        files=ONE_SCREEN))
    during = probe_log.records_of(result)[0]
    parts = link_map.block(link_map.parse((build_dir() / "QUORBEL.map").read_text()))
    checks.equal(parts.kept, during.parent_block * 16, "QUORBEL's block while the interpreter runs")
