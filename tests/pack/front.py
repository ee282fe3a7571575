"""The front of build/QUORBEL.COM as the model runs it: the files and maps of the build, the
words the packer filled into the stub, and the stub run up to the image's entry at 100h with the
packed stream watched while the decoder reads it."""

import os
import pathlib
import re

BUILD = pathlib.Path(os.environ.get("QUORBEL_BUILD_DIR", "build"))
ENTRY = 3  # the stub's jump at 100h; its head lies behind the packed image, where the jump goes


def map_symbol(map_text: str, name: str) -> int:
    """A symbol of a GNU ld map: an assignment of the linker script or one of an input section."""
    found = re.search(r"^\s+0x([0-9a-f]+)\s+" + re.escape(name) + r"( = .*)?$", map_text, re.M)
    if not found:
        raise AssertionError(f"no {name} in the map")
    return int(found.group(1), 16)


def head_at(packed: bytes) -> int:
    """Where the entry jump of PACKED goes: the stub's head, as loaded."""
    return 0x100 + ENTRY + int.from_bytes(packed[1:3], "little")


def stub_place(packed: bytes, name: str) -> int:
    """The file offset in PACKED of the stub's symbol NAME: the entry's as linked, the head's
    and the decoder's behind the packed image."""
    at = map_symbol((BUILD / "QUORBEL.stub.map").read_text(), name) - 0x100
    return at if at < ENTRY else at - ENTRY + head_at(packed) - 0x100


def stub_word(packed: bytes, name: str) -> int:
    """What the packer wrote into the stub word NAME (layout.h) of PACKED."""
    at = stub_place(packed, name)
    return int.from_bytes(packed[at:at + 2], "little")


def decoder_at(packed: bytes) -> int:
    """Where the head of PACKED moves the decoder to and enters it."""
    return stub_word(packed, "stub_move_target_last") + 2 - 2 * stub_word(packed, "stub_move_count")


def unpack(machine, packed: bytes) -> str:
    """Runs the stub of PACKED on MACHINE to the image's entry, or to an end on the way; every
    byte of the stream must be read before anything writes over it. Notes how many steps the
    decoder took (machine.decoder_steps)."""
    machine.step()  # leave 100h, where the image starts once unpacked
    decoder = decoder_at(packed)
    ended = machine.run(until=decoder)
    if ended != "reached":
        return ended
    # The head has taken the stream's first byte: from the next one down.
    machine.watch(0x100 + ENTRY, machine.r["si"] + 1)
    entered = machine.steps
    ended = machine.run(until=0x100)
    machine.decoder_steps = machine.steps - entered
    return ended
