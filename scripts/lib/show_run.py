#!/usr/bin/env python3
"""Runs QUORBEL.COM in DOSBox on a folder of screens, shows the DOS screen it leaves in colour, draws
it as a PNG, and names the screen that was copied.

    show_run.py BUILD-DIR SCREENS-DIR OUTPUT-FILE PNG-FILE
"""
import os
import shutil
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent.parent / "tests" / "dos"))

import dosbox_rig  # noqa: E402
import screen_picture  # noqa: E402


def dos_name(path: Path) -> str:
    """The name as DOS will see it; DOSBox shows a long host name in a mangled 8.3 form."""
    stem, dot, ext = path.name.partition(".")
    if not (1 <= len(stem) <= 8 and len(ext) <= 3 and " " not in path.name):
        sys.exit(f"{path.name}: give a DOS name, at most 8 characters, a dot and 3 more")
    return path.name.upper()


def cells_of(shown):
    return [(shown.cells[i], shown.cells[i + 1]) for i in range(0, len(shown.cells), 2)]


def main(build, screens, output, png):
    screens, output = Path(screens).resolve(), Path(output).resolve()
    if not screens.is_dir():
        sys.exit(f"{screens}: no such folder")
    output.parent.mkdir(parents=True, exist_ok=True)
    name = dos_name(output)
    os.environ["QUORBEL_BUILD_DIR"] = str(Path(build).resolve())
    # C: is a scratch folder where the program runs (its listing file stays there), D: the
    # screens, E: the folder of the output.
    scenario = dosbox_rig.Scenario(
        batch=["QUORBEL D: E:\\" + name, "SCRDUMP AFTER.SCR", "TYPE E:\\" + name, "SCRDUMP PICKED.SCR"],
        autoexec=[f'mount d "{screens}"', f'mount e "{output.parent}"'],
        clear_screen=True)
    before = output.read_bytes() if output.exists() else None
    result = dosbox_rig.run(scenario)
    shown = result.screens["AFTER"]
    sys.stdout.write(screen_picture.terminal_text(cells_of(shown), shown.columns, shown.rows))
    screen_picture.write_png(cells_of(shown), shown.columns, shown.rows, png)
    picked = result.screens["PICKED"]
    picked_png = png[:-4] + "-picked.png" if png.endswith(".png") else png + "-picked.png"
    screen_picture.write_png(cells_of(picked), picked.columns, picked.rows, picked_png)
    copied = output.read_bytes() if output.exists() else None
    matches = [p.name for p in sorted(screens.iterdir()) if p.is_file() and p.read_bytes() == copied]
    if copied is None or copied == before and not matches:
        print(f"\nNothing was copied to {output}.")
    else:
        print(f"\nCopied {' or '.join(matches) or 'a screen'} to {output}.")
    print(f"The screen after the run is drawn in {png}, the copied screen as a caller sees it in "
          f"{picked_png}.")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    if not shutil.which("dosbox"):
        sys.exit("dosbox is not installed")
    main(*sys.argv[1:])
