"""Runs one scenario on a real DOS kernel in QEMU: the kernel boots from a floppy, its command
interpreter and tools lie on D:, the scenario's files on a fresh C:, and the batch file runs as in
DOSBox. Afterwards C: is read back with mtools, attributes too, and the kernel's own state, taken
before and after the batch file, must be sound. What differs between the systems (files, boot,
configuration, shell) comes from their records in systems.py."""

import dataclasses
import ntpath
import os
import shutil
import socket
import subprocess
import tempfile
import time
from pathlib import Path

import disks
import fat16_folder
# bench.py takes DISK_MB from here.
from disks import DISK_MB, PARTITION, PARTITION_START, SECTOR, tool  # noqa: F401
from kernel_state import KernelState
from scenario import crlf, fill_drive, gather, kept_folder, programs
from systems import SYSTEMS

ROOT = Path(__file__).resolve().parents[1]
POWER_OFF = 0x51                        # what D:\RIG\OFF hands the exit port at the end of a run
STATE_BEFORE, STATE_AFTER = "KBEFORE.KS", "KAFTER.KS"
SKIPPED = 77                            # tests/dos/e2e.py's status: no kernels to run a case on
GET_KERNELS = "scripts/setup kernels"   # the command that fetches them


def real_systems() -> list:
    return [s for s in SYSTEMS.values() if s.runner.name == "QEMU"]


def needed_files(system) -> list:
    """The files of the kernels folder that SYSTEM needs: its kernel's, its interpreter, its tools
    (a folder's every file is named by the folder)."""
    kernel, interpreter = system.kernel, system.interpreter
    files = [f"{kernel.folder}/{name}" for name in kernel.files]
    files.append(f"{interpreter.folder}/COMMAND.COM")
    files += [f"{folder}/{pattern.removesuffix('/*')}" for folder, pattern in kernel.tools]
    return files


def kernels_folder_named() -> Path:
    """The folder of the kernels: QUORBEL_DOS_KERNELS, else ../shared/dos-kernels beside the
    project."""
    named = os.environ.get("QUORBEL_DOS_KERNELS")
    return Path(named) if named else ROOT.parent / "shared" / "dos-kernels"


def missing_kernels() -> str:
    """Why the real systems cannot run, in one line; "" when every file they need is there."""
    folder = kernels_folder_named()
    missing = sorted({f for s in real_systems() for f in needed_files(s)
                      if not (folder / f).exists()})
    if not missing:
        return ""
    return (f"no real DOS kernels in {folder} ({len(missing)} files missing, {missing[0]} the "
            f"first): {GET_KERNELS} gets them, or name their folder in QUORBEL_DOS_KERNELS")


def kernels_folder():
    """The folder of the kernels, or None when it does not hold them all."""
    return None if missing_kernels() else kernels_folder_named()


def shell_line(system) -> str:
    interpreter = system.interpreter
    path = interpreter.path
    line = interpreter.shell_line.format(path=path, folder=ntpath.dirname(path),
                                         autoexec=interpreter.autoexec)
    limit = system.kernel.shell_tail_limit
    if limit is not None and len(line) - len(path) > limit:
        raise AssertionError(f"{system.name}: the SHELL= arguments {line[len(path):]!r} are longer "
                             f"than the {limit} bytes {system.kernel.name} keeps")
    return line


def configuration(system, version) -> bytes:
    kernel = system.kernel
    lines = list(kernel.config)
    if version:
        lines.append(kernel.version_line.format(*version))
    return crlf([*lines, f"SHELL={shell_line(system)}"])


def autoexec(system) -> bytes:
    """The rig's own batch file: C:\\RUN.BAT between two KSTATE runs, then OFF."""
    return crlf([
        "@echo off",
        f"set PATH={ntpath.dirname(system.interpreter.path)}",
        f"set PROBECMD={system.interpreter.path}",
        "C:",
        "cd \\",
        f"D:\\RIG\\KSTATE C:\\{STATE_BEFORE}",
        "call C:\\RUN.BAT",
        "C:",
        "cd \\",
        f"D:\\RIG\\KSTATE C:\\{STATE_AFTER}",
        f"D:\\RIG\\OFF {POWER_OFF}",
    ])


def fill_boot_disks(work: Path, folder: Path, system, version) -> None:
    """A: the kernel and its configuration; D: the interpreter and the tools in one folder, and
    the rig's own programs. The rig's batch file lies where the interpreter looks for it."""
    kernel, interpreter = system.kernel, system.interpreter
    on_a, on_d = work / "a", work / "d"
    on_a.mkdir()
    on_d.mkdir()
    (on_a / kernel.config_name).write_bytes(configuration(system, version))
    batch_drive, _, batch_path = interpreter.autoexec.partition(":\\")
    batch = (on_a if batch_drive == "A" else on_d) / batch_path.replace("\\", "/")
    batch.parent.mkdir(parents=True, exist_ok=True)
    batch.write_bytes(autoexec(system))
    disks.make_floppy(work / "a.img", kernel, folder / kernel.folder, on_a)

    disks.make_hard_disk(work / "d.img", layout=kernel.hard_disk)
    shell, rig = on_d / ntpath.basename(ntpath.dirname(interpreter.path)), on_d / "RIG"
    shell.mkdir()
    rig.mkdir(exist_ok=True)
    shutil.copy(folder / interpreter.folder / "COMMAND.COM", shell)
    for tools, pattern in kernel.tools:
        for tool_file in sorted((folder / tools).glob(pattern)):
            shutil.copy(tool_file, shell)
    for program in programs():
        if program.stem in ("OFF", "KSTATE"):
            shutil.copy(program, rig / program.name)
    disks.mcopy(work / "d.img", PARTITION, sorted(on_d.iterdir()), "::")


def fill_case_disk(path: Path, work: Path, scenario, layout: dict) -> None:
    """C: the scenario's files, laid out as for DOSBox in a folder first, then copied on; the
    empty files' folders are copied on empty and given their entries straight in the image."""
    disks.make_hard_disk(path, *(scenario.disk or ()), layout=layout)
    drive_c = work / "c"
    drive_c.mkdir()
    fill_drive(drive_c, dataclasses.replace(
        scenario, empty_files={}, dirs=[*scenario.dirs, *scenario.empty_files]))
    names = disks.stand_ins(drive_c)
    entries = sorted(drive_c.iterdir())
    if entries:
        disks.mcopy(path, PARTITION, entries, "::")
    if names:
        disks.put_names(path, names)
    for folder, files in scenario.empty_files.items():
        fat16_folder.fill(path, PARTITION_START * SECTOR, disks.dos_name(folder.encode()),
                          [disks.dos_name(name.encode()) for name in files])
    if scenario.label:
        disks.mtool("mlabel", "-i", f"{path}{PARTITION}", f"::{scenario.label}")


class Monitor:
    """QEMU's human monitor on a Unix socket: enough to read the text screen of a hung run."""

    def __init__(self, path: Path):
        self.path = path

    def command(self, text: str) -> None:
        """Sends one command and waits for the prompt after it: the command has run then."""
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.settimeout(5)
            s.connect(str(self.path))
            self.until_prompt(s)
            s.sendall(text.encode() + b"\n")
            self.until_prompt(s)

    @staticmethod
    def until_prompt(s) -> None:
        seen = b""
        while not seen.endswith(b"(qemu) "):
            more = s.recv(4096)
            if not more:
                return
            seen += more

    def screen_text(self, work: Path) -> str:
        dump = work / "hung-screen.bin"
        try:  # a name with no "/": the monitor would read one as a division
            self.command(f"pmemsave 0xB8000 4000 {dump.name}")
            cells = dump.read_bytes()
        except OSError as error:
            return f"(screen not read: {error})"
        rows = [bytes(cells[r * 160:(r + 1) * 160:2]).decode("cp437").rstrip(" \0")
                for r in range(25)]
        return "\n".join(f"{r:2} |{text}" for r, text in enumerate(rows))


def qemu_command(work: Path, icount: int = None) -> list:
    """With ICOUNT, guest time follows the instruction count (2**ICOUNT ns an instruction) and
    skips ahead while the guest waits, whatever the host's load."""
    timing = ["-icount", f"shift={icount},sleep=off"] if icount is not None else []
    return [tool("qemu-system-i386"), "-accel", "tcg", *timing, "-m", "16", "-nodefaults",
            "-display", "none", "-vga", "std", "-no-reboot", "-boot", "a",
            "-drive", f"file={work / 'a.img'},if=floppy,format=raw",
            "-drive", f"file={work / 'c.img'},if=ide,index=0,format=raw",
            "-drive", f"file={work / 'd.img'},if=ide,index=1,format=raw",
            "-device", "isa-debug-exit,iobase=0xf4,iosize=4",
            "-monitor", f"unix:{work / 'monitor'},server,nowait"]


def run(scenario, system_name: str):
    """Runs the scenario on the named system in a folder of its own."""
    system = SYSTEMS[system_name]
    problem = missing_kernels()
    if problem:
        raise AssertionError(problem)
    if scenario.version and not system.kernel.tells_version:
        raise AssertionError(f"{system.kernel.name} cannot be told to report a version")
    keep = kept_folder()
    work = Path(tempfile.mkdtemp(prefix=f"quorbel-{system_name}-", dir=keep))
    try:
        return run_in(work, scenario, kernels_folder_named(), system)
    finally:
        if not keep:
            shutil.rmtree(work, ignore_errors=True)


def run_in(work: Path, scenario, folder: Path, system):
    fill_boot_disks(work, folder, system, scenario.version)
    fill_case_disk(work / "c.img", work, scenario, system.kernel.hard_disk)
    start = time.monotonic()
    qemu = subprocess.Popen(qemu_command(work, scenario.icount), cwd=work, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        output, _ = qemu.communicate(timeout=scenario.timeout + 1)  # a boot takes about 1 s
    except subprocess.TimeoutExpired:
        screen = Monitor(work / "monitor").screen_text(work)
        qemu.kill()
        qemu.communicate()
        raise AssertionError(f"the {system.name} run did not end within {scenario.timeout} s "
                             f"(a prompt waiting, or a hang); the screen:\n{screen}") from None
    seconds = time.monotonic() - start
    log = output.decode("latin-1")
    if qemu.returncode != POWER_OFF << 1 | 1:
        raise AssertionError(f"the {system.name} run ended without reaching the end of its "
                             f"batch file (QEMU status {qemu.returncode}): {log}")
    into = work / "back"
    attributes = disks.read_back(work / "c.img", into)
    result = gather(into, seconds, log)
    result.attributes = attributes
    before = KernelState.parse(result.files.pop(STATE_BEFORE, b""))
    after = KernelState.parse(result.files.pop(STATE_AFTER, b""))
    for name in (STATE_BEFORE, STATE_AFTER):
        attributes.pop(name, None)
    problem = after.unsound_against(before)
    if problem and scenario.kernel_sound:
        raise AssertionError(f"{system.name}: the kernel was left unsound: {problem}")
    result.kernel_before, result.kernel_after = before, after
    return result
