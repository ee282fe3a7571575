#!/usr/bin/env python3
"""Makes the release: QUORBEL.ZIP (program, manual, FILE_ID.DIZ) and a 1.44 MB floppy image."""
import os
import subprocess
import sys
import tempfile


def dos_text(source, encoding):
    """The text with CR LF line ends, in the given code page."""
    with open(source, encoding="utf-8") as f:
        text = f.read()
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode(encoding)


def main(com, docs, out):
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as stage:
        members = {
            "QUORBEL.COM": open(com, "rb").read(),
            "QUORBEL.TXT": dos_text(os.path.join(docs, "QUORBEL.TXT"), "cp437"),
            "FILE_ID.DIZ": dos_text(os.path.join(docs, "FILE_ID.DIZ"), "ascii"),
        }
        paths = []
        for name, data in members.items():
            path = os.path.join(stage, name)
            with open(path, "wb") as f:
                f.write(data)
            paths.append(path)
        archive = os.path.join(out, "QUORBEL.ZIP")
        if os.path.exists(archive):
            os.remove(archive)
        subprocess.run(["zip", "-q", "-X", "-j", archive] + paths, check=True)
        image = os.path.join(out, "QUORBEL.IMG")
        if os.path.exists(image):
            os.remove(image)
        subprocess.run(["mformat", "-C", "-f", "1440", "-v", "QUORBEL", "-i", image, "::"], check=True)
        subprocess.run(["mcopy", "-i", image] + paths + ["::"], check=True)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: make_dist.py QUORBEL.COM DOCS-DIR OUT-DIR")
    main(*sys.argv[1:])
