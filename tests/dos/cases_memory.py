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
PROBED_BLOCK = 1000         # a free block that the probe is loaded into


def symbol_offset(symbol: str) -> int:
    """The offset of a symbol of the link of QUORBEL.COM, from its linker map."""
    map_text = (dosbox_rig.build_dir() / "QUORBEL.map").read_text()
    found = re.search(r"^\s+0x([0-9a-f]+)\s+" + re.escape(symbol) + r"( = \.)?$", map_text, re.M)
    checks.true(found, f"no {symbol} in QUORBEL.map")
    return int(found.group(1), 16)


def paragraphs_up_to(symbol: str) -> int:
    """Paragraphs from the PSP to a symbol of the link of QUORBEL.COM."""
    return -(-symbol_offset(symbol) // 16)


def image_paragraphs() -> int:
    """The whole image: code, data, stack and the buffers that hold nothing while a command runs."""
    return paragraphs_up_to("image_end")


def resident_paragraphs() -> int:
    """What the program keeps while a command runs: the image up to the end of its stack."""
    return paragraphs_up_to("resident_end")


def run_ladder(sizes, before=()):
    """One run of the job for each size, the probe standing as the interpreter and running
    nothing itself; its log is kept apart for each run. BEFORE: lines that run first."""
    batch = ["set COMSPEC=C:\\PROBE.COM", "set PROBEDO=X", *before]
    for size in sizes:
        batch += [f"EAT {size} C:\\QUORBEL.COM C:\\SCR OUT.ANS > OUT{size}.TXT",
                  status(f"RUN{size}"), f"if exist C:\\PROBE.LOG ren C:\\PROBE.LOG P{size}.LOG"]
    return dosbox_rig.run(dosbox_rig.Scenario(batch=batch, files=ONE_SCREEN))


@case("memory.too_little_for_the_interpreter_ends_silently")
def check_too_little_for_interpreter():
    """From enough for QUORBEL alone to enough for the interpreter as well: the interpreter
    cannot be loaded at first, then it starts (and runs nothing); either way the job fails
    silently, and the program ends with status 1."""
    sizes = range(image_paragraphs() + 20, image_paragraphs() + 421, 20)
    result = run_ladder(sizes)
    checks.no_listing_left(result)
    started = []
    for size in sizes:
        checks.status(result, f"RUN{size}", 1)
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
    with its data and stack: the program must not write past its block. Loaded into a block
    that cannot hold the image, it says so with the bare text of a failure while it sets up
    and ends with status 255; from a block that holds it, it runs (status 1 here: too little
    is left for the interpreter)."""
    file_paragraphs = -(-(0x100 + len((dosbox_rig.build_dir() / "QUORBEL.COM").read_bytes()))
                        // 16)
    image = image_paragraphs()
    # Coarse steps up to the image, then every size across the boundary, which lies higher by
    # the copy of the environment that DOS takes from the free block first.
    sizes = [*range(file_paragraphs, image, 8), *range(image, image + ENVIRONMENT_ALLOWANCE)]
    # The probe, loaded the same way, tells what DOS takes from a free block before the
    # program gets the rest.
    result = run_ladder(sizes, before=[f"EAT {PROBED_BLOCK} C:\\PROBE.COM",
                                       "ren C:\\PROBE.LOG GIVEN.LOG"])
    (given,) = probe_log.parse(result.files["GIVEN.LOG"])
    taken_first = PROBED_BLOCK - given.block
    outcomes = []
    for size in sizes:
        got, output = result.statuses.get(f"RUN{size}"), result.files.get(f"OUT{size}.TXT")
        checks.true(got != GUARD_DAMAGED,
                    f"with a free block of {size} paragraphs (the image needs "
                    f"{image}, the file {file_paragraphs}) QUORBEL wrote past "
                    f"its block; it printed {output!r}")
        if size - taken_first >= image:
            checks.equal((got, output), (1, t.BANNER_LINES),
                         f"status and output with a block of {size - taken_first} paragraphs")
            outcomes.append("ran")
        elif (got, output) == (NOT_LOADED, b""):
            outcomes.append("not loaded")
        else:
            checks.equal((got, output), (255, b"Out of memory"),
                         f"status and output with a block of {size - taken_first} paragraphs")
            outcomes.append("refused")
    # DOS's own loader refuses the smallest blocks; every block it loads into below the image
    # is refused by the program, up to the last size short of the image.
    kinds = [kind for number, kind in enumerate(outcomes)
             if number == 0 or kind != outcomes[number - 1]]
    checks.equal(kinds, ["not loaded", "refused", "ran"], "outcomes from the smallest block up")
