#!/usr/bin/env python3
"""How long QUORBEL.COM's stub takes on FreeDOS in QEMU with guest time counted in instructions
(-icount shift=3: 8 ns each): from the return of the stub's version call (30h) to the start of the
image's own, which spans growing nothing, the move and the unpacking. CALLTIME /A stamps every
DOS call; the program runs RUNS times in one boot. Prints each run's time and their median.

    unpacking_time.py BUILD-DIR [RUNS]
"""
import os
import statistics
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
sys.path[:0] = [str(ROOT / "rig"), str(ROOT / "scripts" / "lib")]

SHIFT = 3


def main(build, runs):
    os.environ["QUORBEL_BUILD_DIR"] = str(Path(build).resolve())
    import call_log
    import realdos_rig
    import scenario

    batch = [f"C:\\CALLTIME /A U{n}.CT C:\\QUORBEL.COM" for n in range(runs)]
    result = realdos_rig.run(scenario.Scenario(batch=batch, icount=SHIFT, timeout=120), "freedos")
    times = []
    for n in range(runs):
        log = call_log.parse(result.files[f"U{n}.CT"])
        versions = [call for call in log.calls if call.caller != log.helper and call.function == 0x30
                    and not call.video]
        if len(versions) < 2:
            raise SystemExit(f"run {n}: {len(versions)} version calls stamped, not the stub's and the image's")
        units = versions[1].start - versions[0].end
        times.append(units * 1e6 / call_log.TIMER_HZ)
    print("runs (µs):", " ".join(f"{t:.1f}" for t in times))
    print(f"median {statistics.median(times):.1f} µs, "
          f"{statistics.median(times) * 1000 / 2 ** SHIFT:,.0f} instructions")


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) == 3 else 7)
