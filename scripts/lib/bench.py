#!/usr/bin/env python3
"""The figures we compete on, measured: the size of QUORBEL.COM; the memory it keeps while the
interpreter runs, and what its block holds; and, over listings of 1,000, 10,000 and 65,535 names,
each pass's time against that of bare 512-byte reads of the same bytes, both in one DOSBox run at
fixed cycles. Prints one table and writes it to BUILD/bench.md.

    bench.py BUILD-DIR
"""
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree
ROOT = Path(__file__).resolve().parent.parent.parent
sys.path.insert(0, str(ROOT / "tests" / "dos"))
sys.path.insert(0, str(ROOT / "tests" / "bench"))

import call_log  # noqa: E402
import dosbox_rig  # noqa: E402
import link_map  # noqa: E402
import pass_times  # noqa: E402
import probe_log  # noqa: E402

SIZES = (1000, 10000, 65535)
RATIO_SIZES = (10000, 65535)
CYCLES = 50000  # a slice of 1 ms holds a read's charge, and the stamps' port delays stay small
SIZE_TARGET, MEMORY_TARGET, RATIO_TARGET = 6144, 7168, 2.0


def listing(names: int) -> bytes:
    """What DOSBox's DIR /b writes for a folder of that many screens."""
    return b"".join(b"F%07d.ANS\r\n" % i for i in range(names))


def memory_kept():
    """Largest free block a program gets before QUORBEL runs, less the one the probe gets as
    COMSPEC; and QUORBEL's block meanwhile."""
    files = {f"SCR/F{i:07d}.ANS": b"" for i in range(4)}
    result = dosbox_rig.run(dosbox_rig.Scenario(batch=[
        "set PROBEDO=X", "PROBE", "set PROBEDO=", "set COMSPEC=C:\\PROBE.COM",
        "QUORBEL C:\\SCR C:\\OUT.ANS", "set COMSPEC=Z:\\COMMAND.COM"], files=files))
    before, during = probe_log.records_of(result)[:2]
    return (before.block - during.block) * 16, during.parent_block * 16


def timed_passes(names: int):
    """One session at fixed cycles: the job over a listing of that many names, which the probe
    hands over for the DIR, and then bare reads of the same file; the call logs of both."""
    result = dosbox_rig.run(dosbox_rig.Scenario(batch=[
        "set COMSPEC=C:\\PROBE.COM", "set PROBEDO=LN",
        "CALLTIME JOB.CT C:\\QUORBEL.COM C:\\SCR C:\\OUT.ANS", "set COMSPEC=Z:\\COMMAND.COM",
        "CALLTIME READ.CT C:\\READER.COM C:\\LISTING.DAT"],
        files={"LISTING.DAT": listing(names)}, dirs=["SCR"],
        cycles=f"fixed {CYCLES}", core="normal", timeout=300))
    for name in ("JOB.CT", "READ.CT"):
        if name not in result.files:
            raise SystemExit(f"{names} names: CALLTIME left no {name}\n{result.log}")
    return call_log.parse(result.files["JOB.CT"]), call_log.parse(result.files["READ.CT"])


def read_counts(build):
    out = subprocess.run([str(build / "tests" / "bench" / "quorbel_read_counts"), *map(str, SIZES)],
                         capture_output=True, text=True).stdout.strip().split("\n")[1:]
    return [line.split("\t") for line in out]


def cycles(units: float) -> float:
    return units * CYCLES * 1000 / call_log.TIMER_HZ


def ms(units: float) -> float:
    return units * 1000 / call_log.TIMER_HZ


def mark(ok):
    return "✓" if ok else "✗"


def pass_rows(names, job, reader):
    """Table rows for both passes over one listing, and their two ratios."""
    rows, ratios = [], []
    for what, done in zip(("counting", "picking"), pass_times.passes(job)):
        bare = pass_times.bare_reads(reader, len(done.reads))
        if done.bytes != bare.bytes or (what == "counting" and done.bytes != len(listing(names))):
            raise SystemExit(f"{names} names, {what} pass: read {done.bytes} bytes, the bare reads "
                             f"{bare.bytes}, the listing has {len(listing(names))}")
        own = cycles(done.time - pass_times.in_dos(done, job)) / done.bytes
        ratio = done.time / bare.time
        ratios.append(ratio)
        rows.append(f"| {names:,} | {what} | {done.bytes:,} | {len(done.reads):,} | "
                    f"{ms(done.time):,.1f} ms | {ms(bare.time):,.2f} ms | {ratio:.1f} | {own:.1f} |")
    return rows, ratios


def main(build):
    build = Path(build).resolve()
    os.environ["QUORBEL_BUILD_DIR"] = str(build)
    size = (build / "QUORBEL.COM").stat().st_size
    parts = link_map.block(link_map.parse((build / "QUORBEL.map").read_text()))
    with ThreadPoolExecutor() as pool:
        memory = pool.submit(memory_kept)
        sessions = {names: pool.submit(timed_passes, names) for names in SIZES}
        kept, block = memory.result()
        logs = {names: session.result() for names, session in sessions.items()}

    map_says = "" if block == parts.kept else f" (the map makes it {parts.kept:,})"
    read = cycles(pass_times.read_cost(logs[SIZES[-1]][1]))
    rows = ["| figure | value |", "|---|---|",
            f"| size of QUORBEL.COM | {size:,} bytes |",
            f"| memory kept while the interpreter runs | {kept:,} bytes: its block of {block:,}"
            f"{map_says}, then its environment and the arena headers |",
            f"| what the block holds | PSP {parts.psp:,}, code {parts.code:,}, data {parts.data:,}, "
            f"start-up code {parts.start_up:,} under the after-start data {parts.after_start:,} "
            f"(exec parameters {parts.exec_parameters:,} of it), other uninitialised data "
            f"{parts.other_bss:,}, stack {parts.stack:,}, alignment {parts.padding:,} |",
            f"| given back while the interpreter runs | the transient part: {parts.transient:,} "
            f"bytes of buffers, and under them {parts.before_first_command:,} of code and texts "
            f"used only before the first command |",
            f"| a bare 512-byte read in DOSBox | {read:,.0f} cycles, {read / 512:.1f} a byte |"]
    for names, size_bytes, counting, picking, expected in read_counts(build):
        rows.append(f"| DOS reads, {int(names):,} names ({int(size_bytes):,} bytes), simulated | "
                    f"counting pass {counting}, picking pass {picking} (one per 512 bytes and the "
                    f"end: {expected}) |")
    rows += ["", "| names | pass | bytes | reads | time | bare reads | pass/read | own cycles a byte |",
             "|---|---|---|---|---|---|---|---|"]
    ratios = {}
    for names in SIZES:
        more, ratios[names] = pass_rows(names, *logs[names])
        rows += more
    rows += ["", f"DOSBox at cycles=fixed {CYCLES}, core=normal: a cycle is about one emulated instruction; "
             "times are emulated, without what the stamping of each DOS call adds. Its DOS is "
             "native code: a read costs only what DOSBox charges for it, about 4 cycles a byte, "
             "which is no DOS kernel's cost, so pass/read is a ratio to that charge. Own cycles: "
             "the pass's time outside DOS for each byte it read.",
             "", "| target | |", "|---|---|",
             f"| QUORBEL.COM ≤ {SIZE_TARGET:,} bytes | {mark(size <= SIZE_TARGET)} {size:,} |",
             f"| ≤ {MEMORY_TARGET:,} bytes kept while the interpreter runs | "
             f"{mark(kept <= MEMORY_TARGET)} {kept:,} |"]
    for names in RATIO_SIZES:
        counting, picking = ratios[names]
        rows.append(f"| pass/read ≤ {RATIO_TARGET} at {names:,} names | "
                    f"{mark(max(counting, picking) <= RATIO_TARGET)} counting {counting:.1f}, "
                    f"picking {picking:.1f} |")
    table = "\n".join(rows) + "\n"
    (build / "bench.md").write_text(table)
    sys.stdout.write(table)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
