"""Runs one scenario under DOSBox, headless, in a fresh C: folder, and gathers what it left."""

import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

from scenario import Result, Scenario, build_dir, fill_drive, gather, kept_folder  # noqa: F401

# scripts/lib (show_run.py, bench.py) takes Scenario and build_dir from here too.


def dosbox() -> str:
    """The DOSBox the build found, or else the one on the PATH."""
    program = os.environ.get("DOSBOX") or shutil.which("dosbox")
    if not program:
        raise AssertionError("dosbox not found: install it (Debian: dosbox), then configure again")
    return program


def write_conf(path: Path, drive_c: Path, scenario: Scenario) -> None:
    mount = f"mount c {drive_c}" + (f" -label {scenario.label}" if scenario.label else "")
    version = ["ver set {} {}".format(*scenario.version)] if scenario.version else []
    more = [line.format(c=drive_c) for line in scenario.autoexec]
    autoexec = [mount, *version, *more, "c:", "call RUN.BAT", "exit"]
    path.write_text("\n".join([
        "[sdl]", "fullscreen=false", "output=surface", "waitonerror=false",
        "[dosbox]", f"machine={scenario.machine}", "memsize=16",
        "[cpu]", f"core={scenario.core}", f"cycles={scenario.cycles}",
        "[mixer]", "nosound=true",
        "[sblaster]", "sbtype=none",
        "[gus]", "gus=false",
        "[speaker]", "pcspeaker=false", "tandy=off", "disney=false",
        "[joystick]", "joysticktype=none",
        "[serial]", "serial1=disabled", "serial2=disabled", "serial3=disabled", "serial4=disabled",
        "[autoexec]", *autoexec, ""]))


def run(scenario: Scenario) -> Result:
    """Runs the scenario in a folder of its own, so that any number may run at once."""
    keep = kept_folder()
    work = Path(tempfile.mkdtemp(prefix="quorbel-dosbox-", dir=keep))
    try:
        return run_in(work, scenario)
    finally:
        if not keep:
            shutil.rmtree(work, ignore_errors=True)


def run_in(work: Path, scenario: Scenario) -> Result:
    drive_c, home = work / "c", work / "home"
    drive_c.mkdir()
    home.mkdir()
    fill_drive(drive_c, scenario)
    conf = work / "dosbox.conf"
    write_conf(conf, drive_c, scenario)
    env = dict(os.environ, HOME=str(home), SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    start = time.monotonic()
    try:
        done = subprocess.run([dosbox(), "-conf", str(conf), "-exit"],
                              env=env, cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=scenario.timeout)
    except subprocess.TimeoutExpired as expired:
        left = sorted(p.name for p in drive_c.iterdir())
        raise AssertionError(f"DOSBox did not end within {scenario.timeout} s (a program "
                             f"waiting for a key, or hung); files left: {left}") from expired
    seconds = time.monotonic() - start
    log = (done.stdout + done.stderr).decode("latin-1")
    return gather(drive_c, seconds, log)
