"""Runs one scenario on a real DOS kernel in QEMU: the kernel boots from a floppy, its command
interpreter and tools lie on D:, the scenario's files on a fresh C:, and the batch file runs as in
DOSBox. Afterwards C: is read back with mtools, attributes too, and the kernel's own state, taken
before and after the batch file, must be sound."""

import dataclasses
import os
import shutil
import socket
import struct
import subprocess
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

import dosbox_rig
import fat16_folder
from kernel_state import KernelState

ROOT = Path(__file__).resolve().parents[2]
SECTOR = 512
HEADS, SECTORS_PER_TRACK = 16, 63
PARTITION_START = 63                    # sectors: one track before the partition
PARTITION = f"@@{PARTITION_START * SECTOR}"
DISK_MB = 16
POWER_OFF = 0x51                        # what D:\RIG\OFF hands the exit port at the end of a run
STATE_BEFORE, STATE_AFTER = "KBEFORE.KS", "KAFTER.KS"


@dataclass(frozen=True)
class System:
    folder: str        # in the kernels folder
    shell: str         # the folder on D: that holds the interpreter and the tools
    config_name: str
    config: str        # {shell}: the folder on D:
    boot_seconds: float


SYSTEMS = {
    "freedos": System(
        folder="freedos-1.3", shell="FREEDOS", config_name="FDCONFIG.SYS",
        config="SHELL=D:\\{shell}\\COMMAND.COM D:\\{shell} /E:2048 /P=D:\\RIG\\AUTOEXEC.BAT",
        boot_seconds=1),
    # SWITCHES=/F: no two-second wait for F5 or F8 at boot.
    "edrdos": System(
        folder="edrdos-20250427", shell="SVARDOS", config_name="CONFIG.SYS",
        config="SWITCHES=/F\r\nSHELL=D:\\{shell}\\COMMAND.COM /E:2048 /P /D /K D:\\RIG\\AUTOEXEC.BAT",
        boot_seconds=1),
}

FILES_NEEDED = ("KERNEL.SYS", "COMMAND.COM", "BOOT12.BIN")


def kernels_folder():
    """The folder of the kernels: QUORBEL_DOS_KERNELS, else ../shared/dos-kernels beside the
    project; None when neither holds them."""
    named = os.environ.get("QUORBEL_DOS_KERNELS")
    folder = Path(named) if named else ROOT.parent / "shared" / "dos-kernels"
    if all((folder / system.folder / f).is_file() for system in SYSTEMS.values()
           for f in FILES_NEEDED):
        return folder
    return None


def tool(name: str) -> str:
    found = shutil.which(name) or shutil.which(name, path="/usr/sbin:/sbin")
    if not found:
        package = {"qemu-system-i386": "qemu-system-x86", "mkfs.fat": "dosfstools"}.get(name, "mtools")
        raise AssertionError(f"{name} not found: install it (Debian: {package}; scripts/setup "
                             "test installs it)")
    return found


def crlf(lines) -> bytes:
    return dosbox_rig.crlf(lines)


def make_floppy(path: Path, work: Path, kernel_dir: Path, system: System) -> None:
    """A 1.44 MB FAT12 floppy with the kernel's boot code over its own boot sector's code, the
    kernel and its configuration (made in WORK first)."""
    subprocess.run([tool("mkfs.fat"), "-C", str(path), "1440"], check=True, capture_output=True)
    boot = (kernel_dir / "BOOT12.BIN").read_bytes()
    image = bytearray(path.read_bytes())
    image[0:3] = boot[0:3]
    image[62:512] = boot[62:512]
    path.write_bytes(image)
    kernel = bytearray((kernel_dir / "KERNEL.SYS").read_bytes())
    if kernel[2:8] == b"CONFIG":   # FreeDOS: no drive table shown, no wait for F5 or F8
        kernel[0x0B] = 0
        kernel[0x0C] = 0
    (work / "KERNEL.SYS").write_bytes(kernel)
    (work / system.config_name).write_bytes(crlf([system.config.format(shell=system.shell)]))
    mcopy(path, "", [work / "KERNEL.SYS", work / system.config_name], "::")


def make_hard_disk(path: Path, megabytes: int = DISK_MB, cluster_sectors: int = None) -> None:
    """A sparse disk of that size with one FAT16 partition from sector 63 (16 heads, 63 sectors),
    with clusters of mkfs.fat's choice or of CLUSTER_SECTORS."""
    cylinders = megabytes * 2048 // (HEADS * SECTORS_PER_TRACK)
    sectors = cylinders * HEADS * SECTORS_PER_TRACK
    with open(path, "wb") as disk:
        disk.truncate(sectors * SECTOR)
    size = sectors - PARTITION_START
    clusters = ["-s", str(cluster_sectors)] if cluster_sectors else []
    subprocess.run([tool("mkfs.fat"), "--offset", str(PARTITION_START), "-h", str(PARTITION_START),
                    *clusters, "-D", "0x80", "-F", "16", str(path), str(size // 2)],
                   check=True, capture_output=True)

    def chs(lba):
        c, h, s = lba // (HEADS * SECTORS_PER_TRACK), lba // SECTORS_PER_TRACK % HEADS, lba % SECTORS_PER_TRACK + 1
        return bytes([h, (c >> 2 & 0xC0) | s, c & 0xFF])
    entry = (b"\x80" + chs(PARTITION_START) + b"\x06" + chs(sectors - 1)
             + struct.pack("<II", PARTITION_START, size))
    with open(path, "r+b") as disk:
        disk.seek(446)
        disk.write(entry)
        disk.seek(510)
        disk.write(b"\x55\xaa")


def mcopy(image: Path, suffix: str, sources, target: str) -> None:
    subprocess.run([tool("mcopy"), "-o", "-s", "-i", f"{image}{suffix}", *map(str, sources), target],
                   check=True, capture_output=True, env=dict(os.environ, MTOOLS_NO_VFAT="1"))


def fill_system_disk(path: Path, work: Path, kernel_dir: Path, system: System) -> None:
    """D: the interpreter and the tools in one folder, and the rig's own programs."""
    make_hard_disk(path)
    shell = work / system.shell
    rig = work / "RIG"
    shell.mkdir()
    rig.mkdir()
    shutil.copy(kernel_dir / "COMMAND.COM", shell)
    for tool_file in sorted((kernel_dir / "BIN").glob("*")):
        shutil.copy(tool_file, shell)
    for program in dosbox_rig.programs():
        if program.stem in ("OFF", "KSTATE"):
            shutil.copy(program, rig / program.name)
    interpreter = f"D:\\{system.shell}\\COMMAND.COM"
    (rig / "AUTOEXEC.BAT").write_bytes(crlf([
        "@echo off",
        f"set PATH=D:\\{system.shell}",
        f"set PROBECMD={interpreter}",
        "C:",
        "cd \\",
        f"D:\\RIG\\KSTATE C:\\{STATE_BEFORE}",
        "call C:\\RUN.BAT",
        "C:",
        "cd \\",
        f"D:\\RIG\\KSTATE C:\\{STATE_AFTER}",
        f"D:\\RIG\\OFF {POWER_OFF}",
    ]))
    mcopy(path, PARTITION, [shell, rig], "::")


def fill_case_disk(path: Path, work: Path, scenario) -> None:
    """C: the scenario's files, laid out by the DOSBox rig in a folder first, then copied on; the
    empty files' folders are copied on empty and given their entries straight in the image."""
    make_hard_disk(path, *(scenario.disk or ()))
    drive_c = work / "c"
    drive_c.mkdir()
    dosbox_rig.fill_drive(drive_c, dataclasses.replace(
        scenario, empty_files={}, dirs=[*scenario.dirs, *scenario.empty_files]))
    names = stand_ins(drive_c)
    entries = sorted(drive_c.iterdir())
    if entries:
        mcopy(path, PARTITION, entries, "::")
    if names:
        put_names(path, names)
    for folder, files in scenario.empty_files.items():
        fat16_folder.fill(path, PARTITION_START * SECTOR, dos_name(folder.encode()),
                          [dos_name(name.encode()) for name in files])
    if scenario.label:
        subprocess.run([tool("mlabel"), "-i", f"{path}{PARTITION}", f"::{scenario.label}"],
                       check=True, capture_output=True)


def dos_name(host: bytes) -> bytes:
    """The 11 bytes of a directory entry's name for a host name, a to z upper-cased only (as
    DOSBox shows host names)."""
    stem, _, extension = host.rpartition(b".") if b"." in host else (host, b"", b"")
    if len(stem) > 8 or len(extension) > 3 or not stem:
        raise AssertionError(f"no 8.3 name: {host!r}")
    name = (stem.ljust(8) + extension.ljust(3)).upper()
    return b"\x05" + name[1:] if name[0] == 0xE5 else name  # E5h first marks a free entry


def stand_ins(folder: Path) -> dict:
    """Renames every file and folder under FOLDER whose name has a byte past 7Fh to a stand-in,
    since mtools would carry such a name over into its own code page; gives the 11-byte names,
    stand-in to real one, for put_names."""
    names = {}
    for path in sorted(folder.rglob("*"), key=lambda p: -len(p.parts)):  # the deepest first
        host = os.fsencode(path.name)
        if max(host) < 0x80:
            continue
        stand_in = f"~HIGH{len(names):03}"
        path.rename(path.with_name(stand_in))
        names[dos_name(stand_in.encode())] = dos_name(host)
    return names


def put_names(image: Path, names: dict) -> None:
    """Writes the real names over the stand-ins' directory entries, byte for byte."""
    data = bytearray(image.read_bytes())
    for stand_in, name in names.items():
        at, found = [], data.find(stand_in)
        while found >= 0:
            if found % 32 == 0:
                at.append(found)
            found = data.find(stand_in, found + 1)
        if len(at) != 1:
            raise AssertionError(f"{len(at)} directory entries named {stand_in!r}")
        data[at[0]:at[0] + 11] = name
    image.write_bytes(data)


def read_back(image: Path, into: Path) -> dict:
    """Every file and folder of C: into the folder; the attributes of each, by upper-case path."""
    into.mkdir()
    env = dict(os.environ, MTOOLS_NO_VFAT="1")
    subprocess.run([tool("mcopy"), "-s", "-n", "-i", f"{image}{PARTITION}", "::*", str(into)],
                   check=False, capture_output=True, env=env)
    listing = subprocess.run([tool("mattrib"), "-/", "-i", f"{image}{PARTITION}", "::"],
                             capture_output=True, env=env).stdout.decode("latin-1")
    attributes = {}
    for line in listing.splitlines():
        flags, _, name = line.partition("::/")
        if name:
            attributes[name.strip().upper()] = "".join(sorted(flags.split()))
    return attributes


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
    folder = kernels_folder()
    if folder is None:
        raise AssertionError("the real DOS kernels were not found: set QUORBEL_DOS_KERNELS "
                             "(README, Real DOS kernels)")
    system = SYSTEMS[system_name]
    keep = os.environ.get("QUORBEL_DOSBOX_KEEP")
    work = Path(tempfile.mkdtemp(prefix=f"quorbel-{system_name}-", dir=keep))
    try:
        return run_in(work, scenario, folder / system.folder, system)
    finally:
        if not keep:
            shutil.rmtree(work, ignore_errors=True)


def run_in(work: Path, scenario, kernel_dir: Path, system: System):
    (work / "a").mkdir()
    (work / "d").mkdir()
    make_floppy(work / "a.img", work / "a", kernel_dir, system)
    fill_system_disk(work / "d.img", work / "d", kernel_dir, system)
    fill_case_disk(work / "c.img", work, scenario)
    start = time.monotonic()
    qemu = subprocess.Popen(qemu_command(work, scenario.icount), cwd=work, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        output, _ = qemu.communicate(timeout=scenario.timeout + system.boot_seconds)
    except subprocess.TimeoutExpired:
        screen = Monitor(work / "monitor").screen_text(work)
        qemu.kill()
        qemu.communicate()
        raise AssertionError(f"the {system.folder} run did not end within {scenario.timeout} s "
                             f"(a prompt waiting, or a hang); the screen:\n{screen}") from None
    seconds = time.monotonic() - start
    log = output.decode("latin-1")
    if qemu.returncode != POWER_OFF << 1 | 1:
        raise AssertionError(f"the {system.folder} run ended without reaching the end of its "
                             f"batch file (QEMU status {qemu.returncode}): {log}")
    into = work / "back"
    attributes = read_back(work / "c.img", into)
    result = dosbox_rig.gather(into, seconds, log)
    result.attributes = attributes
    before = KernelState.parse(result.files.pop(STATE_BEFORE, b""))
    after = KernelState.parse(result.files.pop(STATE_AFTER, b""))
    for name in (STATE_BEFORE, STATE_AFTER):
        attributes.pop(name, None)
    problem = after.unsound_against(before)
    if problem and scenario.kernel_sound:
        raise AssertionError(f"{system.folder}: the kernel was left unsound: {problem}")
    result.kernel_before, result.kernel_after = before, after
    return result
