#!/usr/bin/env python3
"""Runs QUORBEL.COM in DOSBox on a folder of screens, shows the DOS screen it leaves in colour, draws
it as a PNG, and puts the screen it copied at the output name.

    show_run.py [--full-screen] BUILD-DIR SCREENS-DIR OUTPUT-FILE PNG-FILE

DOS upper-cases every name, so DOSBox copies into a scratch folder of its own, and only the file
named OUTPUT-FILE is written from there: a folder shared with DOSBox would see LOGON.ANS overwritten
when logon.ans was asked for.
"""
import argparse
import os
import string
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True  # nothing of a run lands in the source tree

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent.parent / "rig"))

import dosbox_rig  # noqa: E402
import screen_picture  # noqa: E402

DOS_NAME_CHARACTERS = set(string.ascii_uppercase + string.digits + "!#$%&'()-@^_`{}~")


def dos_name(name: str) -> str:
    """The 8.3 name DOS writes for a host name: the same in upper case. A name that DOS would write
    differently (too long, a blank, a second dot) is refused rather than changed."""
    upper = name.upper() if name.isascii() else ""
    stem, dot, extension = upper.partition(".")
    if not (1 <= len(stem) <= 8 and len(extension) <= 3 and (extension or not dot)
            and set(stem + extension) <= DOS_NAME_CHARACTERS):
        raise ValueError(f"{name}: give a DOS name, at most 8 letters or digits, a dot and 3 more")
    return upper


def cells_of(shown):
    return [(shown.cells[i], shown.cells[i + 1]) for i in range(0, len(shown.cells), 2)]


def picked_png_name(png: str) -> str:
    return png[:-4] + "-picked.png" if png.endswith(".png") else png + "-picked.png"


def dos_time(now: float) -> tuple:
    """The time of day a real machine's clock answers at host time NOW (seconds since the epoch):
    hours, minutes, seconds and hundredths of the local time. DOSBox's own clock starts on a whole
    second, and a run takes the same emulated time to reach the program every time, so its
    hundredths would be the same in every run and the pick would follow the second alone."""
    local = time.localtime(now)
    return local.tm_hour, local.tm_min, local.tm_sec, int(now * 100) % 100


def quorbel_line(folder: str, output: str, clock: tuple) -> str:
    """The batch line that runs QUORBEL FOLDER OUTPUT with CLOCK as the time of day: CLOCK answers
    it to the program's question for the time."""
    return "CLOCK {} {} {} {} C:\\QUORBEL.COM {} {}".format(*clock, folder, output)


def picked_name(shown) -> str:
    """The name that the program's confirmation line (Copy D:\\NAME E:\\...) says it picked, or ""."""
    for line in reversed(shown.lines()):
        if line.startswith("Copy D:\\"):
            return line[len("Copy D:\\"):].split(" ")[0]
    return ""


def run(screens: Path, name: str):
    """Runs QUORBEL D: E:\\NAME with D: the screens and E: a scratch folder, at the host's time of
    day; the DOSBox result and what was copied to E:\\NAME, or None."""
    with tempfile.TemporaryDirectory(prefix="quorbel-try-") as scratch:
        copy = f"E:\\{name}"
        result = dosbox_rig.run(dosbox_rig.Scenario(
            batch=[quorbel_line("D:", copy, dos_time(time.time())), "call ST.BAT QUORBEL",
                   "SCRDUMP AFTER.SCR", f"IF EXIST {copy} CLS", f"IF EXIST {copy} TYPE {copy}",
                   f"IF EXIST {copy} SCRDUMP PICKED.SCR"],  # a caller's screen starts cleared
            autoexec=[f'mount d "{screens}"', f'mount e "{scratch}"']))
        written = Path(scratch) / name
        return result, written.read_bytes() if written.is_file() else None


def main(build, screens, output, png, full_screen) -> int:
    screens, output, png = Path(screens).resolve(), Path(output).resolve(), str(Path(png).resolve())
    if screens.is_file():
        raise ValueError(f"{screens} is a file: give the folder that holds the screens")
    if not screens.is_dir():
        raise ValueError(f"{screens}: no such folder")
    files = sorted(path for path in screens.iterdir() if path.is_file())
    if not files:
        raise ValueError(f"{screens}: no screens in this folder, so there is nothing to pick")
    if output.is_dir():
        raise ValueError(f"{output} is a folder: give the name of the file to copy to")
    name = dos_name(output.name)
    os.environ["QUORBEL_BUILD_DIR"] = str(Path(build).resolve())

    result, copied = run(screens, name)
    shown = result.screens["AFTER"]
    sys.stdout.write(screen_picture.terminal_text(cells_of(shown), shown.columns, shown.rows,
                                                  full_screen))
    screen_picture.write_png(cells_of(shown), shown.columns, shown.rows, png)
    status = result.statuses["QUORBEL"]
    where = str(output) if output.name == name else f"{output} (DOS wrote {name})"
    folder = next((path.name for path in screens.iterdir()
                   if path.is_dir() and path.name.upper() == picked_name(shown)), None)
    if folder:  # DIR lists folders too, and COPY of a folder copies each file in it to the one name
        inside = [path.name for path in sorted((screens / folder).iterdir())
                  if path.is_file() and path.read_bytes() == copied]
        done = (f"COPY copied the files in it one after another to {where}, which holds "
                f"{folder}/{' or '.join(inside) or '?'} now" if copied is not None else
                f"there was no file in it to copy; {output} is as it was")
        print(f"\nQuorbel picked {folder}, a folder in {screens}, not a screen: {done} (Quorbel's "
              f"exit status {status}). Keep nothing but screens in that folder.")
        if copied is not None:
            output.parent.mkdir(parents=True, exist_ok=True)
            output.write_bytes(copied)
        return 1
    if copied is None:
        print(f"\nNothing was copied (Quorbel's exit status {status}); {output} is as it was.")
        return 1
    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_bytes(copied)
    picked = result.screens["PICKED"]
    screen_picture.write_png(cells_of(picked), picked.columns, picked.rows, picked_png_name(png))
    sources = [path.name for path in files if path.read_bytes() == copied]
    print(f"\nCopied {' or '.join(sources) or 'a screen'} to {where}; Quorbel's exit status {status}.")
    print(f"The screen after the run is drawn in {png}, the copied screen as a caller sees it in "
          f"{picked_png_name(png)}.")
    return 0


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--full-screen", action="store_true",
                        help="show all rows and columns, blank ones too")
    for argument in ("build", "screens", "output", "png"):
        parser.add_argument(argument)
    options = parser.parse_args()
    try:
        sys.exit(main(options.build, options.screens, options.output, options.png, options.full_screen))
    except (ValueError, AssertionError) as problem:  # the rig says what is missing as an AssertionError
        sys.exit(str(problem))
