"""Little memory: too little for the interpreter, and too little for QUORBEL's own image.

EAT leaves a free block of a given size with a guard block right after it, runs QUORBEL, and
ends with 253 if anything was written into the guard."""

import re

import checks
import dosbox_rig
import probe_log
import program_texts as t
from batch import ONE_SCREEN, status
from registry import case

GUARD_DAMAGED = 253
NOT_LOADED = 254
ENVIRONMENT_ALLOWANCE = 40  # paragraphs for the environment copy and its arena header


def paragraphs_up_to(symbol: str) -> int:
    """Paragraphs from the PSP to a symbol of the link of QUORBEL.COM."""
    map_text = (dosbox_rig.build_dir() / "QUORBEL.map").read_text()
    end = re.search(r"^\s+0x([0-9a-f]+)\s+" + symbol + r" = \.", map_text, re.M)
    checks.true(end, f"no {symbol} in QUORBEL.map")
    return -(-int(end.group(1), 16) // 16)


def image_paragraphs() -> int:
    """The whole image: code, data, stack and the buffers that hold nothing while a command runs."""
    return paragraphs_up_to("image_end")


def resident_paragraphs() -> int:
    """What the program keeps while a command runs: the image up to the end of its stack."""
    return paragraphs_up_to("resident_end")


def run_ladder(sizes):
    """One run of the job for each size, the probe standing as the interpreter and running
    nothing itself; its log is kept apart for each run."""
    batch = ["set COMSPEC=C:\\PROBE.COM", "set PROBEDO=X"]
    for size in sizes:
        batch += [f"EAT {size} C:\\QUORBEL.COM C:\\SCR OUT.ANS > OUT{size}.TXT",
                  status(f"RUN{size}"), f"if exist C:\\PROBE.LOG ren C:\\PROBE.LOG P{size}.LOG"]
    return dosbox_rig.run(dosbox_rig.Scenario(batch=batch, files=ONE_SCREEN))


@case("memory.too_little_for_the_interpreter_ends_silently")
def check_too_little_for_interpreter():
    """From enough for QUORBEL alone to enough for the interpreter as well: the interpreter
    cannot be loaded at first, then it starts; the program ends silently with status 0."""
    sizes = range(image_paragraphs() + 20, image_paragraphs() + 421, 20)
    result = run_ladder(sizes)
    checks.no_listing_left(result)
    started = []
    for size in sizes:
        checks.status(result, f"RUN{size}", 0)
        checks.output(result, f"OUT{size}.TXT", t.BANNER_LINES)
        records = probe_log.parse(result.files.get(f"P{size}.LOG", b""))
        checks.true([r.tail_text for r in records] in ([], [b"/C DIR C:\\SCR\\*.* /b>random"]),
                    f"commands run with {size} paragraphs")
        started.append(bool(records))
    checks.true(not started[0] and started[-1] and started == sorted(started),
                f"interpreter started with {list(sizes)} paragraphs: {started}")


@case("memory.block_smaller_than_the_image_is_not_overrun")
def check_too_little_for_the_program():
    """DOS loads a .COM into any block that holds its file, smaller than the program's image
    with its data and stack: the program must not write past its block."""
    file_paragraphs = -(-(0x100 + len((dosbox_rig.build_dir() / "QUORBEL.COM").read_bytes()))
                        // 16)
    sizes = range(file_paragraphs, image_paragraphs() + 41, 8)
    result = run_ladder(sizes)
    for size in sizes:
        got = result.statuses.get(f"RUN{size}")
        checks.true(got != GUARD_DAMAGED,
                    f"with a free block of {size} paragraphs (the image needs "
                    f"{image_paragraphs()}, the file {file_paragraphs}) QUORBEL wrote past "
                    f"its block; it printed {result.files.get(f'OUT{size}.TXT')!r}")
        # Loaded into a block that cannot hold its data and stack (the free block less the copy of
        # the environment DOS makes first), the program says so with the bare text of a failure
        # while it sets up, and ends with status 255; from a block that holds it, it runs.
        output = result.files.get(f"OUT{size}.TXT")
        checks.true((got, output) == (255, b"Out of memory") or got in (0, NOT_LOADED),
                    f"status {got} with {size} paragraphs, output {output!r}")
        if size >= image_paragraphs() + ENVIRONMENT_ALLOWANCE:
            checks.true(got == 0, f"status {got} with {size} paragraphs, output {output!r}")
