"""The disks a real kernel runs on in QEMU: its boot floppy, made by the kernel's own recipe, and
hard disks of one FAT16 partition, filled from host folders and read back with mtools."""

import os
import shutil
import struct
import subprocess
from pathlib import Path

SECTOR = 512
HEADS, SECTORS_PER_TRACK = 16, 63
PARTITION_START = 63                    # sectors: one track before the partition
PARTITION = f"@@{PARTITION_START * SECTOR}"
DISK_MB = 16
PLAIN = dict(format=(), oem=None, type_below_32mb=0x06)  # a hard disk as mkfs.fat makes it
MTOOLS_ENV = dict(os.environ, MTOOLS_NO_VFAT="1")


def tool(name: str) -> str:
    found = shutil.which(name) or shutil.which(name, path="/usr/sbin:/sbin")
    if not found:
        package = {"qemu-system-i386": "qemu-system-x86", "mkfs.fat": "dosfstools"}.get(name, "mtools")
        raise AssertionError(f"{name} not found: install it (Debian: {package}; scripts/setup "
                             "test installs it)")
    return found


def mtool(name: str, *arguments) -> None:
    subprocess.run([tool(name), *map(str, arguments)], check=True, capture_output=True,
                   env=MTOOLS_ENV)


def mcopy(image: Path, suffix: str, sources, target: str) -> None:
    mtool("mcopy", "-o", "-s", "-i", f"{image}{suffix}", *sources, target)


def make_floppy(path: Path, kernel, kernel_dir: Path, folder: Path) -> None:
    """A 1.44 MB FAT12 boot floppy of KERNEL's recipe: the kernel's files first, then those of
    FOLDER (where a patched kernel is put as well)."""
    files = sorted(folder.iterdir())
    if kernel.boot == "io_sys":
        # One reserved sector (IO.SYS cannot read the disks after mkfs.fat's default of four),
        # the boot sector's code over bytes 0-10 and 62-511, and IO.SYS and MSDOS.SYS the first
        # two root entries, IO.SYS from the first data sector on.
        subprocess.run([tool("mkfs.fat"), "-C", "-F", "12", "-f", "2", "-r", "224", "-s", "1",
                        "-R", "1", str(path), "1440"], check=True, capture_output=True)
        lay_boot_code(path, kernel_dir / "MSBOOT.BIN", (range(0, 11), range(62, 512)))
        system_files = [kernel_dir / "IO.SYS", kernel_dir / "MSDOS.SYS"]
        mcopy(path, "", system_files, "::")
        mtool("mattrib", "-i", path, "+h", "+s", "+r", *(f"::{f.name}" for f in system_files))
    else:
        # The FAT12 boot sector that loads KERNEL.SYS, over bytes 0-2 and 62-511 of mkfs.fat's.
        subprocess.run([tool("mkfs.fat"), "-C", str(path), "1440"], check=True, capture_output=True)
        lay_boot_code(path, kernel_dir / "BOOT12.BIN", (range(0, 3), range(62, 512)))
        loaded = bytearray((kernel_dir / "KERNEL.SYS").read_bytes())
        for at, value in kernel.kernel_patch.items():
            loaded[at] = value
        patched = folder.parent / "KERNEL.SYS"
        patched.write_bytes(loaded)
        mcopy(path, "", [patched], "::")
    if files:
        mcopy(path, "", files, "::")


def lay_boot_code(image: Path, boot_sector: Path, spans) -> None:
    """The boot sector's code laid over the image's first sector, which keeps its own BPB."""
    boot, data = boot_sector.read_bytes(), bytearray(image.read_bytes())
    for span in spans:
        data[span.start:span.stop] = boot[span.start:span.stop]
    image.write_bytes(data)


def make_hard_disk(path: Path, megabytes: int = DISK_MB, cluster_sectors: int = None,
                   layout: dict = PLAIN) -> None:
    """A sparse disk of that size with one FAT16 partition from sector 63 (16 heads, 63 sectors),
    with clusters of mkfs.fat's choice or of CLUSTER_SECTORS, formatted as LAYOUT says: mkfs.fat's
    options, an OEM name, the partition type below 32 MB."""
    cylinders = megabytes * 2048 // (HEADS * SECTORS_PER_TRACK)
    sectors = cylinders * HEADS * SECTORS_PER_TRACK
    with open(path, "wb") as disk:
        disk.truncate(sectors * SECTOR)
    size = sectors - PARTITION_START
    clusters = ["-s", str(cluster_sectors)] if cluster_sectors else []
    subprocess.run([tool("mkfs.fat"), "--offset", str(PARTITION_START), "-h", str(PARTITION_START),
                    "-g", f"{HEADS}/{SECTORS_PER_TRACK}", *layout["format"], *clusters,
                    "-D", "0x80", "-F", "16", str(path), str(size // 2)],
                   check=True, capture_output=True)

    def chs(lba):
        c, h, s = lba // (HEADS * SECTORS_PER_TRACK), lba // SECTORS_PER_TRACK % HEADS, lba % SECTORS_PER_TRACK + 1
        return bytes([h, (c >> 2 & 0xC0) | s, c & 0xFF])
    kind = layout["type_below_32mb"] if sectors < 65536 else 0x06
    entry = (b"\x80" + chs(PARTITION_START) + bytes([kind]) + chs(sectors - 1)
             + struct.pack("<II", PARTITION_START, size))
    with open(path, "r+b") as disk:
        disk.seek(446)
        disk.write(entry)
        disk.seek(510)
        disk.write(b"\x55\xaa")
        if layout["oem"]:
            disk.seek(PARTITION_START * SECTOR + 3)
            disk.write(layout["oem"])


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
    subprocess.run([tool("mcopy"), "-s", "-n", "-i", f"{image}{PARTITION}", "::*", str(into)],
                   check=False, capture_output=True, env=MTOOLS_ENV)
    listing = subprocess.run([tool("mattrib"), "-/", "-i", f"{image}{PARTITION}", "::"],
                             capture_output=True, env=MTOOLS_ENV).stdout.decode("latin-1")
    attributes = {}
    for line in listing.splitlines():
        flags, _, name = line.partition("::/")
        if name:
            attributes[name.strip().upper()] = "".join(sorted(flags.split()))
    return attributes
