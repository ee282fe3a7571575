"""The front of build/QUORBEL.COM as the model runs it: the files and maps of the build, the
words the packer filled into the stub, and the stub run up to the image's entry at 100h with the
packed stream watched while the decoder reads it."""

import os
import pathlib
import re

BUILD = pathlib.Path(os.environ.get("QUORBEL_BUILD_DIR", "build"))


def map_symbol(map_text: str, name: str) -> int:
    """A symbol of a GNU ld map: an assignment of the linker script or one of an input section."""
    found = re.search(r"^\s+0x([0-9a-f]+)\s+" + re.escape(name) + r"( = .*)?$", map_text, re.M)
    if not found:
        raise AssertionError(f"no {name} in the map")
    return int(found.group(1), 16)


def stub_word(packed: bytes, name: str) -> int:
    """What the packer wrote into the stub word NAME (layout.h) of PACKED."""
    at = map_symbol((BUILD / "QUORBEL.stub.map").read_text(), name) - 0x100
    return int.from_bytes(packed[at:at + 2], "little")


def unpack(machine, packed: bytes) -> str:
    """Runs the stub of PACKED on MACHINE to the image's entry, or to an end on the way; every
    byte of the moved stream must be read before anything writes over it. Notes how many steps
    the decoder took (machine.decoder_steps)."""
    machine.step()  # leave 100h, where the image starts once unpacked
    decoder, stream = stub_word(packed, "stub_decoder"), stub_word(packed, "stub_stream")
    ended = machine.run(until=decoder)
    if ended != "reached":
        return ended
    machine.watch(stream, decoder)
    entered = machine.steps
    ended = machine.run(until=0x100)
    machine.decoder_steps = machine.steps - entered
    return ended
