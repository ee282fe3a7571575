#!/usr/bin/env python3
"""The figures we compete on, measured: the size of QUORBEL.COM, the memory it keeps while the
interpreter runs, its own time over listings of 100, 10,000 and 65,535 names next to the DIR's, and
the DOS reads per pass. Prints one table and writes it to BUILD/bench.md.

    bench.py BUILD-DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
sys.path.insert(0, str(ROOT / "tests" / "dos"))

import dosbox_rig  # noqa: E402
import probe_log  # noqa: E402

SIZES = (100, 10000, 65535)
FIXED_CYCLES = 20000
MS_PER_TICK = 54.9254
SIZE_TARGET, MEMORY_TARGET, TIME_TARGET = 3072, 6144, 0.05


def session(files, batch, cycles="max"):
    """One DOSBox session; the wall time it took and what it left."""
    work = Path(tempfile.mkdtemp(prefix="quorbel-bench-"))
    try:
        drive_c, home = work / "c", work / "home"
        drive_c.mkdir()
        home.mkdir()
        dosbox_rig.fill_drive(drive_c, dosbox_rig.Scenario(batch=batch, files=files))
        conf = work / "dosbox.conf"
        conf.write_text("\n".join([
            "[sdl]", "output=surface", "[dosbox]", "memsize=16",
            "[cpu]", "core=normal" if cycles != "max" else "core=auto", f"cycles={cycles}",
            "[mixer]", "nosound=true", "[speaker]", "pcspeaker=false",
            "[autoexec]", f"mount c {drive_c}", "c:", "call RUN.BAT", "exit", ""]))
        env = dict(os.environ, HOME=str(home), SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        start = time.monotonic()
        subprocess.run(["dosbox", "-conf", str(conf), "-exit"], env=env, cwd=work, stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=600, check=True)
        seconds = time.monotonic() - start
        return seconds, dosbox_rig.gather(drive_c, seconds, "")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def screens(names):
    return {f"SCR/F{i:07d}.ANS": b"" for i in range(names)}


def memory_kept():
    """Largest free block a program gets before QUORBEL runs, less the one the probe gets as COMSPEC."""
    _, result = session(screens(4), ["set PROBEDO=X", "PROBE", "set PROBEDO=", "set COMSPEC=C:\\PROBE.COM",
                                     "QUORBEL C:\\SCR C:\\OUT.ANS", "set COMSPEC=Z:\\COMMAND.COM"])
    before, during = probe_log.records_of(result)[:2]
    return (before.block - during.block) * 16, during.parent_block * 16


def own_time(names):
    """The program's own time in emulated ms at fixed cycles: the run's ticks less those of the DIR and
    the COPY run alone. DOSBox's DIR is built in and takes no emulated time, so the DIR is timed on the
    host clock instead: a session that runs it, less one that does nothing, at full speed."""
    stamp = "PROBE"
    batch = ["set PROBEDO=X", stamp, "QUORBEL C:\\SCR C:\\OUT.ANS >NUL", stamp, "DIR C:\\SCR\\*.* /b>random", stamp,
             "copy C:\\SCR\\F0000000.ANS C:\\OUT2.ANS >NUL", stamp, "del random"]
    _, result = session(screens(names), batch, cycles=f"fixed {FIXED_CYCLES}")
    t = [r.ticks for r in probe_log.records_of(result)]
    own = ((t[1] - t[0]) - (t[2] - t[1]) - (t[3] - t[2])) * MS_PER_TICK
    files = screens(names)
    nothing = min(session(files, [])[0] for _ in range(3))
    listing = min(session(files, ["DIR C:\\SCR\\*.* /b>random"])[0] for _ in range(3))
    return own, (listing - nothing) * 1000


def read_counts(build):
    out = subprocess.run([str(build / "tests" / "bench" / "quorbel_read_counts"), *map(str, SIZES)],
                         capture_output=True, text=True).stdout.strip().split("\n")[1:]
    return [line.split("\t") for line in out]


def mark(ok):
    return "✓" if ok else "✗"


def main(build):
    build = Path(build).resolve()
    os.environ["QUORBEL_BUILD_DIR"] = str(build)
    size = (build / "QUORBEL.COM").stat().st_size
    kept, block = memory_kept()
    rows = ["| figure | value |", "|---|---|",
            f"| size of QUORBEL.COM | {size} bytes |",
            f"| memory kept while the interpreter runs | {kept} bytes (its block {block}, the rest its "
            f"environment and the arena headers) |"]
    ratio_65535 = None
    for names in SIZES:
        own_ms, dir_ms = own_time(names)
        ratio = own_ms / dir_ms if dir_ms > 0 else float("inf")
        if names == 65535:
            ratio_65535 = ratio
        shown = f"{own_ms:.0f} ms" if own_ms > 0 else f"under one tick ({MS_PER_TICK:.0f} ms)"
        rows.append(f"| own time, {names:,} names | {shown} (emulated, cycles=fixed {FIXED_CYCLES}) "
                    f"against the DIR's {dir_ms:.0f} ms (host clock): {ratio:.1%} |")
    for names, size_bytes, counting, picking, expected in read_counts(build):
        rows.append(f"| DOS reads, {int(names):,} names ({int(size_bytes):,} bytes) | counting pass {counting}, "
                    f"picking pass {picking} (one per 512 bytes and the end: {expected}) |")
    rows += ["", "| target | |", "|---|---|",
             f"| QUORBEL.COM ≤ {SIZE_TARGET:,} bytes | {mark(size <= SIZE_TARGET)} {size:,} |",
             f"| ≤ {MEMORY_TARGET:,} bytes kept while the interpreter runs | {mark(kept <= MEMORY_TARGET)} {kept:,} |",
             f"| own time ≤ 5 % of the DIR's at 65,535 names | {mark(ratio_65535 <= TIME_TARGET)} "
             f"{ratio_65535:.1%} |"]
    table = "\n".join(rows) + "\n"
    (build / "bench.md").write_text(table)
    sys.stdout.write(table)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
