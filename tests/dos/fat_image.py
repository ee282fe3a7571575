"""FAT floppy images made and read on the host with mtools, for what a mounted folder cannot
show in DOSBox: files with the hidden, system or read-only attribute."""

import subprocess
import tempfile
from pathlib import Path

SIZE = "1440"  # KB


def mtools(*arguments) -> str:
    return subprocess.run([str(a) for a in arguments], check=True, capture_output=True,
                          text=True).stdout


def make(files: dict, attributes: dict) -> bytes:
    """An image whose root holds FILES (name -> bytes); ATTRIBUTES: name -> mattrib flags
    such as "+h"."""
    with tempfile.TemporaryDirectory() as folder:
        image, source = Path(folder) / "disk.img", Path(folder) / "file"
        mtools("mformat", "-C", "-f", SIZE, "-i", image, "::")
        for name, data in files.items():
            source.write_bytes(data)
            mtools("mcopy", "-i", image, source, "::" + name)
        for name, flags in attributes.items():
            mtools("mattrib", "-i", image, flags, "::" + name)
        return image.read_bytes()


def entry(image: bytes, name: str):
    """The attribute letters (of A, S, H, R) and the bytes of the file NAME in the image's root;
    None when it is not there."""
    with tempfile.TemporaryDirectory() as folder:
        path, copied = Path(folder) / "disk.img", Path(folder) / "copied"
        path.write_bytes(image)
        if "::/" + name.upper() not in mtools("mdir", "-a", "-b", "-i", path, "::").upper().split():
            return None
        letters = mtools("mattrib", "-i", path, "::" + name).split("::")[0]
        mtools("mcopy", "-n", "-i", path, "::" + name, copied)
        return "".join(sorted(letters.split())), copied.read_bytes()
