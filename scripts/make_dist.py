#!/usr/bin/env python3
"""Makes the release: QUORBEL.ZIP (program, manual, FILE_ID.DIZ) and a 1.44 MB floppy image of the
same files. Two runs on the same commit give the same bytes: every file is dated from the commit
(or from SOURCE_DATE_EPOCH), in UTC, in a fixed order, with fixed attributes.

    make_dist.py QUORBEL.COM DOCS-DIR OUT-DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

MS_DOS = 0              # the "made by" system of each zip member
ARCHIVE_ATTRIBUTE = 0x20  # what DOS sets on a file it writes


def dos_text(source, encoding):
    """The text with CR LF line ends, in the given code page."""
    with open(source, encoding="utf-8") as f:
        text = f.read()
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode(encoding)


def release_time(docs):
    """Seconds since 1970 of the commit the release is made of."""
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    try:
        done = subprocess.run(["git", "-C", docs, "log", "-1", "--format=%ct"], check=True,
                              capture_output=True, text=True)
    except (OSError, subprocess.CalledProcessError):
        sys.exit("make_dist.py: no git commit to date the release from; set SOURCE_DATE_EPOCH")
    return int(done.stdout)


def write_zip(path, members, seconds):
    date_time = time.gmtime(seconds)[:6]
    with zipfile.ZipFile(path, "w") as archive:
        for name, data in members.items():
            info = zipfile.ZipInfo(name, date_time)
            info.create_system = MS_DOS
            info.external_attr = ARCHIVE_ATTRIBUTE
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data, compresslevel=9)


def write_image(path, files, seconds):
    """A FAT12 1.44 MB floppy. mtools dates the label and the files from SOURCE_DATE_EPOCH, in the
    time zone of TZ."""
    env = dict(os.environ, SOURCE_DATE_EPOCH=str(seconds), TZ="UTC0")
    serial = "%08X" % (seconds & 0xFFFFFFFF)  # DOS derives a serial number from the time, too
    subprocess.run(["mformat", "-C", "-f", "1440", "-v", "QUORBEL", "-N", serial, "-i", path, "::"],
                   check=True, env=env)
    subprocess.run(["mcopy", "-i", path, *files, "::"], check=True, env=env)


def main(com, docs, out):
    missing = [tool for tool in ("mformat", "mcopy") if not shutil.which(tool)]
    if missing:
        sys.exit(f"make_dist.py: {' and '.join(missing)} not found (Debian: mtools; "
                 "scripts/setup dist installs it)")
    seconds = release_time(docs)
    with open(com, "rb") as f:
        members = {
            "QUORBEL.COM": f.read(),
            "QUORBEL.TXT": dos_text(os.path.join(docs, "QUORBEL.TXT"), "cp437"),
            "FILE_ID.DIZ": dos_text(os.path.join(docs, "FILE_ID.DIZ"), "ascii"),
        }
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as stage:
        files = []
        for name, data in members.items():
            files.append(os.path.join(stage, name))
            with open(files[-1], "wb") as f:
                f.write(data)
        # Both made in the stage first, so that a failure leaves no half-made release behind.
        write_zip(os.path.join(stage, "QUORBEL.ZIP"), members, seconds)
        write_image(os.path.join(stage, "QUORBEL.IMG"), files, seconds)
        for name in ("QUORBEL.ZIP", "QUORBEL.IMG"):
            shutil.move(os.path.join(stage, name), os.path.join(out, name))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: make_dist.py QUORBEL.COM DOCS-DIR OUT-DIR")
    main(*sys.argv[1:])
