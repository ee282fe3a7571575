"""What a case runs and what it gets back, whatever the system: the scenario (the batch lines and
the files of C:), how its C: is laid out in a host folder, and the result read back from one."""

import os
from dataclasses import dataclass, field
from pathlib import Path

from screen import Screen

PROGRAM_LIST = "dos_programs.txt"  # written by tests/dos/CMakeLists.txt into the build folder
STATUS_SUFFIX = ".ST"
SCREEN_SUFFIX = ".SCR"


@dataclass
class Scenario:
    """One session: the batch lines after `@echo off` and `cls`, and the C: folder."""
    batch: list
    files: dict = field(default_factory=dict)    # relative path -> bytes (folders made as needed)
    dirs: list = field(default_factory=list)     # relative paths of folders, empty ones too
    machine: str = "svga_s3"
    autoexec: list = field(default_factory=list)  # DOSBox: lines before `c:`; {c} is C:'s folder
    timeout: float = 60.0
    clear_screen: bool = True
    cycles: str = "max"     # "fixed N" for emulated time that counts instructions
    core: str = "auto"      # "normal" counts every instruction alike
    kernel_sound: bool = True  # a real kernel's state is checked after the run
    label: str = None       # C:'s volume label
    version: tuple = None   # (major, minor) the kernel is told to report, else its own
    icount: int = None      # a real kernel's QEMU counts instructions: 2**icount ns each
    empty_files: dict = field(default_factory=dict)  # folder in C:'s root -> names of empty files
    disk: tuple = None      # a real kernel's C: as (megabytes, sectors a cluster), not 16 MB


@dataclass
class Result:
    files: dict        # upper-case relative path -> bytes, for every file left on C:
    dirs: set          # upper-case relative paths of the folders left on C:
    statuses: dict     # NAME -> ERRORLEVEL recorded with `call ST.BAT NAME`
    screens: dict      # NAME -> Screen dumped with `SCRDUMP NAME.SCR`
    seconds: float
    log: str
    attributes: dict = field(default_factory=dict)  # upper-case path -> letters (real kernels only)


def crlf(lines) -> bytes:
    return b"".join((line.encode("latin-1") if isinstance(line, str) else line) + b"\r\n"
                    for line in lines)


def status_batch() -> bytes:
    """ST.BAT NAME: writes the ERRORLEVEL as a decimal number to NAME.ST.

    A goto chain, high to low: in DOSBox `if errorlevel N echo X > F` creates F whatever N.
    """
    lines = ["@echo off"]
    lines += [f"if errorlevel {n} goto s{n}" for n in range(255, 0, -1)]
    lines += ["echo 0 >%1.st", "goto end"]
    for n in range(255, 0, -1):
        lines += [f":s{n}", f"echo {n} >%1.st", "goto end"]
    lines += [":end"]
    return crlf(lines)


def build_dir() -> Path:
    return Path(os.environ["QUORBEL_BUILD_DIR"])


def programs() -> list:
    """QUORBEL.COM and every helper program: what the build's dos_programs target makes."""
    listing = build_dir() / PROGRAM_LIST
    if not listing.is_file():
        raise AssertionError(f"{listing} is missing: configure the build folder with cmake")
    paths = [Path(line) for line in listing.read_text().splitlines() if line]
    unbuilt = [path.name for path in paths if not path.is_file()]
    if unbuilt:
        raise AssertionError(f"not built: {', '.join(unbuilt)}; "
                             f"run cmake --build {build_dir()} --target dos_programs")
    return paths


def kept_folder():
    """QUORBEL_RIG_KEEP: a folder in which each run leaves its files (disks, configuration), for
    a look afterwards; None when not set."""
    return os.environ.get("QUORBEL_RIG_KEEP") or None


def fill_drive(drive_c: Path, scenario: Scenario) -> None:
    """C: in a host folder: the programs, ST.BAT, the scenario's folders and files, and RUN.BAT:
    `@echo off`, `cls` and the scenario's lines."""
    for program in programs():
        (drive_c / program.name).write_bytes(program.read_bytes())
    (drive_c / "ST.BAT").write_bytes(status_batch())
    for folder in scenario.dirs:
        (drive_c / folder).mkdir(parents=True, exist_ok=True)
    for folder, names in scenario.empty_files.items():
        (drive_c / folder).mkdir(exist_ok=True)
        for name in names:
            (drive_c / folder / name).touch()
    for name, data in scenario.files.items():
        target = drive_c / name
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(data)
    head = ["@echo off", "cls"] if scenario.clear_screen else ["@echo off"]
    (drive_c / "RUN.BAT").write_bytes(crlf([*head, *scenario.batch]))


def gather(drive_c: Path, seconds: float, log: str) -> Result:
    files, dirs, statuses, screens = {}, set(), {}, {}
    for path in sorted(drive_c.rglob("*")):
        name = path.relative_to(drive_c).as_posix().upper()
        if path.is_dir():
            dirs.add(name)
        elif name.endswith(STATUS_SUFFIX):
            statuses[name[:-len(STATUS_SUFFIX)]] = int(path.read_bytes().split()[0])
        elif name.endswith(SCREEN_SUFFIX):
            screens[name[:-len(SCREEN_SUFFIX)]] = Screen.parse(path.read_bytes())
        else:
            files[name] = path.read_bytes()
    return Result(files, dirs, statuses, screens, seconds, log)
