#!/usr/bin/env python3
"""The figures we compete on, measured: the size of QUORBEL.COM; the memory it keeps while the
interpreter runs, and what its block holds; and, over listings of 1,000, 10,000 and 65,535 names,
each pass's time against that of bare 512-byte reads of the same bytes, both in one DOSBox run at
fixed cycles, and the same on FreeDOS in QEMU with guest time counted in instructions; and on
FreeDOS, the program's own time against FreeCOM's DIR of 1,000 to 65,533 names and against the DOS
calls that the job cannot do without. FreeDOS's times vary a little from run to run: each of its
figures is the median of several runs, with their spread. Prints the tables and writes them to
BUILD/bench.md.

    bench.py BUILD-DIR
"""
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass
from pathlib import Path
from statistics import median

sys.dont_write_bytecode = True  # nothing of the run lands in the source tree
ROOT = Path(__file__).resolve().parent.parent.parent
sys.path.insert(0, str(ROOT / "rig"))  # the DOSBox and QEMU runners

import call_log  # noqa: E402
import dosbox_rig  # noqa: E402
import link_map  # noqa: E402
import pass_times  # noqa: E402
import probe_log  # noqa: E402
import realdos_rig  # noqa: E402

SIZES = (1000, 10000, 65535)
RATIO_SIZES = (10000, 65535)
CYCLES = 50000  # a slice of 1 ms holds a read's charge, and the stamps' port delays stay small
SIZE_TARGET, MEMORY_TARGET, RATIO_TARGET = 4352, 6144, 1.45
FD_RATIO_TARGET = 1.5  # FreeDOS's passes against its reads
# QEMU -icount: 2**3 ns an instruction, 125 million a second, a fast 486's pace; a fine-time unit
# then spans about 105 instructions, fine enough for a 512-byte read of some 4,000.
SHIFT = 3
DIR_SIZES = (1000, 10000, 65533)  # 65,533: a full FAT16 folder, as many as FreeDOS lists
# FreeDOS walks a folder's cluster chain afresh for each name it finds: DIR of 65,533 names on
# 2 KB clusters takes minutes of guest time and half an hour here. That folder lies on a disk of
# 32 KB clusters, FAT16's largest; the smaller ones on the rig's usual 16 MB disk (2 KB).
DIR_DISKS = {65533: (256, 64)}
# The program's own time against the DOS calls that the job cannot do without, at 1,000 names.
CALLS_TARGET, CALLS_TARGET_NAMES = 1.4, 1000
RUNS = 5  # FreeDOS runs of each measurement, an odd number: the median is one of them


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


def freedos_memory_kept():
    """The same on FreeDOS: WITHENV sets COMSPEC for the program alone (FreeCOM reads its texts from
    the file COMSPEC names), and for the probe run before it, so that both find WITHENV resident
    below them and an environment of the same size."""
    files = {f"SCR/F{i:07d}.ANS": b"" for i in range(4)}
    result = realdos_rig.run(dosbox_rig.Scenario(batch=[
        "set PROBEDO=X", "C:\\WITHENV COMSPEC=C:\\PROBE.COM C:\\PROBE.COM",
        "C:\\WITHENV COMSPEC=C:\\PROBE.COM C:\\QUORBEL.COM C:\\SCR C:\\OUT.ANS", "set PROBEDO="],
        files=files), "freedos")
    before, during = probe_log.records_of(result)[:2]
    return (before.block - during.block) * 16, during.parent_block * 16


def job_batch(log: str) -> str:
    return (f"C:\\WITHENV COMSPEC=C:\\PROBE.COM C:\\CALLTIME.COM {log} C:\\QUORBEL.COM C:\\SCR "
            "C:\\OUT.ANS>NUL")


def freedos_passes(names: int):
    """The same on FreeDOS: WITHENV sets COMSPEC for CALLTIME alone, since FreeCOM reads its
    texts from the file it names."""
    result = realdos_rig.run(dosbox_rig.Scenario(batch=[
        "set PROBEDO=LN", job_batch("JOB.CT"), "set PROBEDO=",
        "C:\\CALLTIME READ.CT C:\\READER.COM C:\\LISTING.DAT"],
        files={"LISTING.DAT": listing(names)}, dirs=["SCR"], icount=SHIFT, timeout=300), "freedos")
    for name in ("JOB.CT", "READ.CT"):
        if name not in result.files:
            raise SystemExit(f"FreeDOS, {names} names: CALLTIME left no {name}\n{result.log}")
    return call_log.parse(result.files["JOB.CT"]), call_log.parse(result.files["READ.CT"])


def freedos_job(names: int):
    """The job on FreeDOS over a folder of that many empty files, its DIR run by FreeCOM, its
    screen written as the user sees it. A DIR before it takes the first free-space call, which
    counts FreeDOS's free clusters once after boot."""
    result = realdos_rig.run(dosbox_rig.Scenario(batch=[
        "dir C:\\ >NUL", "C:\\CALLTIME JOB.CT C:\\QUORBEL.COM C:\\SCR C:\\OUT.ANS"],
        empty_files={"SCR": [f"F{i:07d}.ANS" for i in range(names)]}, disk=DIR_DISKS.get(names),
        icount=SHIFT, timeout=900), "freedos")
    if "JOB.CT" not in result.files:
        raise SystemExit(f"FreeDOS, DIR of {names} names: CALLTIME left no JOB.CT\n{result.log}")
    return pass_times.job_times(call_log.parse(result.files["JOB.CT"]))


def ends_at_once() -> bytes:
    """A program of QUORBEL.COM's size that ends as soon as it starts."""
    size = (dosbox_rig.build_dir() / "QUORBEL.COM").stat().st_size
    code = b"\xb8\x00\x4c\xcd\x21"  # mov ax,4C00h; int 21h
    return code + bytes(size - len(code))


def freedos_calls(names: int):
    """The DOS calls the job cannot do without, on FreeDOS, in fine-time units: loading and ending a
    file of QUORBEL.COM's size (one that ends at once), and the job's own two opens, two closes,
    its reads, its first search and its deletion, stamped one by one (CALLTIME /A) in a run whose
    DIR the probe hands over."""
    result = realdos_rig.run(dosbox_rig.Scenario(batch=[
        "set PROBEDO=LN", job_batch("/A CALLS.CT"), "set PROBEDO=",
        "C:\\CALLTIME LOAD.CT C:\\LOADEND.COM"],
        files={"LISTING.DAT": listing(names), "LOADEND.COM": ends_at_once()},
        dirs=["SCR"], icount=SHIFT, timeout=300), "freedos")
    for name in ("CALLS.CT", "LOAD.CT"):
        if name not in result.files:
            raise SystemExit(f"FreeDOS, {names} names: CALLTIME left no {name}\n{result.log}")
    return pass_times.needed_calls(call_log.parse(result.files["CALLS.CT"]),
                                   call_log.parse(result.files["LOAD.CT"]))


def freedos_own_against_calls(names: int):
    """The program's own time and the calls it cannot do without, from one run: the job as
    freedos_job runs it, every DOS call stamped (CALLTIME /A), then a file of QUORBEL.COM's size
    that ends at once, loaded and ended in the same session. In QEMU -icount a disk call's guest
    time follows the host's pace (the emulated disk answers when the host has read it): two
    sides taken from runs at different moments of a loaded host differ by more than the program
    adds, while the two sides of one run meet the same disk."""
    result = realdos_rig.run(dosbox_rig.Scenario(batch=[
        "dir C:\\ >NUL", "C:\\CALLTIME /A JOB.CT C:\\QUORBEL.COM C:\\SCR C:\\OUT.ANS",
        "C:\\CALLTIME LOAD.CT C:\\LOADEND.COM"],
        files={"LOADEND.COM": ends_at_once()},
        empty_files={"SCR": [f"F{i:07d}.ANS" for i in range(names)]}, icount=SHIFT, timeout=300),
        "freedos")
    for name in ("JOB.CT", "LOAD.CT"):
        if name not in result.files:
            raise SystemExit(f"FreeDOS, {names} names: CALLTIME left no {name}\n{result.log}")
    job, loading = call_log.parse(result.files["JOB.CT"]), call_log.parse(result.files["LOAD.CT"])
    return pass_times.job_times(job).own, pass_times.needed_calls(job, loading)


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


def instructions(units: float) -> float:
    return units * 1e9 / 2 ** SHIFT / call_log.TIMER_HZ


def ms(units: float) -> float:
    return units * 1000 / call_log.TIMER_HZ


def mark(ok):
    return "✓" if ok else "✗"


@dataclass
class Pass:
    what: str       # counting or picking
    bytes: int
    reads: int
    time: float     # fine-time units
    bare: float     # the bare reads of the same bytes
    own: float      # own cycles or instructions a byte

    @property
    def ratio(self) -> float:
        return self.time / self.bare


def pass_figures(names, job, reader, per_unit=cycles) -> list:
    """Both passes over one listing; own time a byte in the PER_UNIT of the system."""
    figures = []
    for what, done in zip(("counting", "picking"), pass_times.passes(job)):
        bare = pass_times.bare_reads(reader, len(done.reads))
        if done.bytes != bare.bytes or (what == "counting" and done.bytes != len(listing(names))):
            raise SystemExit(f"{names} names, {what} pass: read {done.bytes} bytes, the bare reads "
                             f"{bare.bytes}, the listing has {len(listing(names))}")
        own = per_unit(done.time - pass_times.in_dos(done, job)) / done.bytes
        figures.append(Pass(what, done.bytes, len(done.reads), done.time, bare.time, own))
    return figures


def pass_rows(names, job, reader, per_unit=cycles):
    """Table rows for both passes over one listing, and their two ratios."""
    figures = pass_figures(names, job, reader, per_unit)
    return [pass_row(names, figure) for figure in figures], [figure.ratio for figure in figures]


def pass_row(names, figure, spread="") -> str:
    return (f"| {names:,} | {figure.what} | {figure.bytes:,} | {figure.reads:,} | {ms(figure.time):,.1f} ms | "
            f"{ms(figure.bare):,.2f} ms | {figure.ratio:.2f}{spread} | {figure.own:.1f} |")


def spread(values, form: str) -> str:
    """The median of VALUES in FORM, and their range after it: 1.16 (1.12–1.21)."""
    return f"{form.format(median(values))} ({form.format(min(values))}–{form.format(max(values))})"


def median_passes(names, runs) -> tuple:
    """FreeDOS's rows for one listing from several runs (job log, reader log): each pass's row is
    that of its run with the median pass/read, the range of all runs beside it; and those ratios."""
    per_run = [pass_figures(names, *logs, per_unit=instructions) for logs in runs]
    rows, ratios = [], []
    for index in range(2):
        figures = sorted((run[index] for run in per_run), key=lambda figure: figure.ratio)
        middle = figures[len(figures) // 2]
        rows.append(pass_row(names, middle, f" ({figures[0].ratio:.2f}–{figures[-1].ratio:.2f})"))
        ratios.append(middle.ratio)
    return rows, ratios


def main(build):
    build = Path(build).resolve()
    os.environ["QUORBEL_BUILD_DIR"] = str(build)
    size = (build / "QUORBEL.COM").stat().st_size
    parts = link_map.block(link_map.parse((build / "QUORBEL.map").read_text()))
    freedos = realdos_rig.kernels_folder() is not None
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        if freedos:  # the longest first: DIR of 65,533 names bounds the whole run
            jobs = {names: [pool.submit(freedos_job, names) for _ in range(RUNS)]
                    for names in reversed(DIR_SIZES)}
            fd_sessions = {names: [pool.submit(freedos_passes, names) for _ in range(RUNS)] for names in SIZES}
            fd_calls = {names: [pool.submit(freedos_calls, names) for _ in range(RUNS)] for names in DIR_SIZES}
            same_run = [pool.submit(freedos_own_against_calls, CALLS_TARGET_NAMES) for _ in range(RUNS)]
        memory = pool.submit(memory_kept)
        fd_memory = pool.submit(freedos_memory_kept) if freedos else None
        sessions = {names: pool.submit(timed_passes, names) for names in SIZES}
        kept, block = memory.result()
        fd_kept, fd_block = fd_memory.result() if fd_memory else (None, None)
        logs = {names: session.result() for names, session in sessions.items()}
        if freedos:
            fd_logs = {names: [run.result() for run in runs] for names, runs in fd_sessions.items()}
            dirs = {names: [run.result() for run in runs] for names, runs in jobs.items()}
            calls = {names: [run.result() for run in runs] for names, runs in fd_calls.items()}
            own_and_calls = [run.result() for run in same_run]
            one_run_ratios = [own / needed for own, needed in own_and_calls]

    map_says = "" if block == parts.kept else f" (the map makes it {parts.kept:,})"
    read = cycles(pass_times.read_cost(logs[SIZES[-1]][1]))
    rows = ["| figure | value |", "|---|---|",
            f"| size of QUORBEL.COM | {size:,} bytes |",
            f"| memory kept while the interpreter runs | {kept:,} bytes in DOSBox: its block of {block:,}"
            f"{map_says}, then its environment and the arena headers"
            + (f"; FreeDOS {fd_kept:,} (its block {fd_block:,})" if fd_kept is not None else "") + " |",
            f"| what the block holds | PSP {parts.psp:,}, code {parts.code:,}, data {parts.data:,}, "
            f"start-up code {parts.start_up:,} under the after-start data {parts.after_start:,}, "
            f"other uninitialised data {parts.other_bss:,}, stack {parts.stack:,}, alignment "
            f"{parts.padding:,}; the exec parameters in the PSP's FCBs and tail |",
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
             ""]
    fd_ratios, own_ratios = {}, {}
    if freedos:
        fd_read = median(pass_times.read_cost(reader) for _, reader in fd_logs[SIZES[-1]])
        rows += [f"| FreeDOS: names | pass | bytes | reads | time | bare reads | pass/read (range of "
                 f"{RUNS} runs) | own instructions a byte |", "|---|---|---|---|---|---|---|---|"]
        for names in SIZES:
            more, fd_ratios[names] = median_passes(names, fd_logs[names])
            rows += more
        rows += ["", f"FreeDOS 1.3 (kernel 2043) in QEMU with -icount shift={SHIFT},sleep=off: an "
                 f"instruction takes {2 ** SHIFT} ns of guest time, waits none. A bare 512-byte read "
                 f"costs {ms(fd_read) * 1000:,.0f} µs there, {instructions(fd_read):,.0f} "
                 "instructions, the kernel's own work through its buffers and the BIOS disk "
                 f"service. Times vary from run to run with the emulated disk's timing: each row is "
                 f"the run with the median pass/read of {RUNS}, the range of all after it.", "",
                 "| FreeDOS: names | disk | DIR by FreeCOM | copy | the program's own time | "
                 "own/DIR | own a name | calls it cannot do without | own/calls |",
                 "|---|---|---|---|---|---|---|---|---|"]
        for names in DIR_SIZES:
            runs, needed = dirs[names], calls[names]
            megabytes, sectors = DIR_DISKS.get(names, (realdos_rig.DISK_MB, 4))
            own = [ms(job.own) for job in runs]
            own_ratios[names] = median(job.own for job in runs) / median(needed)
            rows.append(f"| {names:,} | {megabytes} MB, {sectors // 2} KB clusters | "
                        f"{spread([ms(job.listing) for job in runs], '{:,.1f}')} ms | "
                        f"{median(ms(job.copy) for job in runs):,.1f} ms | {spread(own, '{:,.2f}')} ms | "
                        f"{100 * median(job.own for job in runs) / median(job.listing for job in runs):.2f} % | "
                        f"{median(own) * 1000 / names:.2f} µs | {spread([ms(c) for c in needed], '{:,.2f}')} ms "
                        f"| {own_ratios[names]:.2f} |")
        rows += ["", "The program's own time: its run under CALLTIME, loading and ending included, "
                 "less the DIR and the copy it runs; its screen written as the user sees it. The calls "
                 "it cannot do without: loading and ending a file of its size that ends at once, and "
                 "the job's two opens, two closes, its reads, its first search and its deletion, each "
                 "timed alone in a run of the same listing (CALLTIME /A). Medians of "
                 f"{RUNS} runs, the range after them.", ""]
        rows += [f"| FreeDOS: {CALLS_TARGET_NAMES:,} names, both sides from one run | the program's own time "
                 f"| calls it cannot do without | what the program adds | own/calls |", "|---|---|---|---|---|",
                 f"| {RUNS} runs | {spread([ms(own) for own, _ in own_and_calls], '{:,.2f}')} ms | "
                 f"{spread([ms(needed) for _, needed in own_and_calls], '{:,.2f}')} ms | "
                 f"{spread([ms(own - needed) for own, needed in own_and_calls], '{:,.2f}')} ms | "
                 f"{spread(one_run_ratios, '{:.2f}')} |", "",
                 "Each run times the job with every DOS call stamped (CALLTIME /A) and then loads and "
                 "ends the file of the program's size in the same session: both sides meet the same "
                 "disk at the same moment. QEMU's emulated disk answers at the host's pace, so calls "
                 "timed in separate runs on a loaded host differ by more than the program adds; "
                 "what it adds (own time less those calls) hardly moves, the ratio moves with the "
                 "calls' time. "
                 "own/calls is each run's ratio; the target takes their median.", ""]
    else:
        rows += ["FreeDOS rows left out: the real DOS kernels were not found (README, Real DOS "
                 "kernels; scripts/setup kernels gets them).", ""]
    rows += ["| target | |", "|---|---|",
             f"| QUORBEL.COM ≤ {SIZE_TARGET:,} bytes | {mark(size <= SIZE_TARGET)} {size:,} |",
             f"| ≤ {MEMORY_TARGET:,} bytes kept while the interpreter runs (DOSBox) | "
             f"{mark(kept <= MEMORY_TARGET)} {kept:,}"
             + (f" (FreeDOS {fd_kept:,})" if fd_kept is not None else "") + " |"]
    for names in RATIO_SIZES:
        counting, picking = ratios[names]
        rows.append(f"| pass/read ≤ {RATIO_TARGET} at {names:,} names | "
                    f"{mark(max(counting, picking) <= RATIO_TARGET)} counting {counting:.2f}, "
                    f"picking {picking:.2f} |")
    for names in RATIO_SIZES if freedos else ():
        counting, picking = fd_ratios[names]
        rows.append(f"| FreeDOS: pass/read ≤ {FD_RATIO_TARGET} at {names:,} names (medians) | "
                    f"{mark(max(counting, picking) <= FD_RATIO_TARGET)} counting {counting:.2f}, "
                    f"picking {picking:.2f} |")
    if freedos:
        ratio = median(one_run_ratios)
        rows.append(f"| FreeDOS: own time ≤ {CALLS_TARGET} × the calls it cannot do without at "
                    f"{CALLS_TARGET_NAMES:,} names (median of one-run ratios) | {mark(ratio <= CALLS_TARGET)} {ratio:.2f} |")
    table = "\n".join(rows) + "\n"
    (build / "bench.md").write_text(table)
    sys.stdout.write(table)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
