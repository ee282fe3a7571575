"""Little memory: too little for the interpreter, and too little for QUORBEL's own image;
resizes of its block that DOS refuses; a resident program left above its block.

EAT leaves a free block of a given size with a guard block right after it, runs QUORBEL, and
ends with 253 if anything was written into the guard. DOSFAIL refuses resizes (AH=4Ah).
PROBE (T) stays resident; CHAIN writes down the chain of memory blocks afterwards."""

import re

import chain_log
import checks
import interpreters
import rig
import probe_log
import program_texts as t
from batch import ONE_SCREEN, dump, quorbel, status, with_comspec
from registry import case, table
from scenario import build_dir

GUARD_DAMAGED = 253
NOT_LOADED = 254
ENVIRONMENT_ALLOWANCE = 40  # paragraphs for the environment copy and its arena header
PROBED_BLOCK = 1000         # a free block that the probe is loaded into


def symbol_offset(symbol: str, program: str = "QUORBEL") -> int:
    """The value of a symbol of the link of PROGRAM (QUORBEL.COM or a helper), from its map."""
    map_text = (build_dir() / f"{program}.map").read_text()
    found = re.search(r"^\s+0x([0-9a-f]+)\s+" + re.escape(symbol) + r"( = .*)?$", map_text, re.M)
    checks.true(found, f"no {symbol} in {program}.map")
    return int(found.group(1), 16)


def paragraphs_up_to(symbol: str) -> int:
    """Paragraphs from the PSP to a symbol of the link of QUORBEL.COM."""
    return -(-symbol_offset(symbol) // 16)


def image_paragraphs() -> int:
    """The whole image: code, data, stack and the buffers that hold nothing while a command runs."""
    return paragraphs_up_to("image_end")


# The unpacking stub's first test of its block: mov ax, [2]; mov dx, cs; sub ax, dx; cmp ax, NEED.
BLOCK_TEST = bytes.fromhex("a10200 8cca 29d0 3d")


def start_paragraphs() -> int:
    """The block QUORBEL.COM needs to start: the image, or more where unpacking it in place needs
    room above it (the paragraphs the stub tests its block for, in its head: behind the packed
    image, where the near jump at 100h goes)."""
    packed = (build_dir() / "QUORBEL.COM").read_bytes()
    checks.true(packed[0] == 0xE9, "QUORBEL.COM does not begin with a near jump to the stub's head")
    head_at = 3 + int.from_bytes(packed[1:3], "little")
    head = packed[head_at:head_at + 64]
    at = head.find(BLOCK_TEST)
    checks.true(at >= 0, "no test of the block's size in the stub's head")
    need = int.from_bytes(head[at + len(BLOCK_TEST):at + len(BLOCK_TEST) + 2], "little")
    return max(image_paragraphs(), need)


def file_paragraphs() -> int:
    """Paragraphs from the PSP to the end of the file as DOS loads it."""
    return -(-(0x100 + len((build_dir() / "QUORBEL.COM").read_bytes())) // 16)


def loaded_at_least() -> int:
    """The smallest block the system's loader puts QUORBEL.COM into, or 0 where it takes any block
    that holds the file."""
    room = rig.kernel().loader_room
    return file_paragraphs() + room if room else 0


def resident_paragraphs() -> int:
    """What the program keeps while a command runs: the image up to the end of its stack."""
    return paragraphs_up_to("resident_end")


# The bytes at the top of a block that only just holds the file which a kernel writes before the
# start-up code prints its bare text: a block up to 15 bytes short of the file, the kernel's start
# frame (26 bytes on FreeDOS, the most measured) and the frame of one call on the program's stack.
TOP_FRAMES = 64
OUT_OF_MEMORY = b"Out of memory\0"
MOV_SI = 0xBE  # mov si, imm16


def bare_texts(program: bytes, start: int, end: int) -> list:
    """Where "Out of memory" lies in PROGRAM (loaded at 100h) as code from START to END loads it
    with MOV SI: file offsets."""
    loaded = [int.from_bytes(program[at + 1:at + 3], "little") - 0x100
              for at in range(start, end - 2) if program[at] == MOV_SI]
    return [at for at in loaded if 0 <= at and program[at:at + len(OUT_OF_MEMORY)] == OUT_OF_MEMORY]


@case("memory.bare_text_lies_below_the_frames_at_the_top")
def check_bare_text_placed():
    """Where "Out of memory" is taken from when the block is too small: in QUORBEL.COM, by the
    unpacking stub's head, below the file's last bytes, on which the kernel's frames land
    when the block only just holds that file. The image the stub unpacks needs no such text of its
    own, as the stub has made the block hold it."""
    packed = (build_dir() / "QUORBEL.COM").read_bytes()
    stub = bare_texts(packed, 0, len(packed) - TOP_FRAMES)
    checks.true(stub, "the stub loads no \"Out of memory\" into SI below the file's last bytes")
    checks.true(all(at + len(OUT_OF_MEMORY) <= len(packed) - TOP_FRAMES for at in stub),
                f"\"Out of memory\" at {[hex(at + 0x100) for at in stub]} lies in QUORBEL.COM's "
                f"last {TOP_FRAMES} bytes (it ends at {hex(len(packed) + 0x100)})")


def eaten(size: int, program: str) -> str:
    """PROGRAM (and its tail) under EAT SIZE, the probe standing as the interpreter: COMSPEC is
    set for EAT alone, since SvarCOM reloads itself from COMSPEC after every program."""
    return f"WITHENV COMSPEC=C:\\PROBE.COM C:\\EAT.COM {size} {program}"


def run_ladder(sizes, before=()):
    """One run of the job for each size, the probe standing as the interpreter and running
    nothing itself; its log is kept apart for each run. BEFORE: lines that run first."""
    batch = ["set PROBEDO=X", *before]
    for size in sizes:
        batch += [eaten(size, f"C:\\QUORBEL.COM C:\\SCR OUT.ANS>OUT{size}.TXT"),
                  status(f"RUN{size}"), f"if exist C:\\PROBE.LOG ren C:\\PROBE.LOG P{size}.LOG"]
    return rig.run(rig.Scenario(batch=batch, files=ONE_SCREEN, timeout=200))  # dozens of runs


@case("memory.too_little_for_the_interpreter_ends_silently")
def check_too_little_for_interpreter():
    """From enough for QUORBEL alone to enough for the interpreter as well: the interpreter
    cannot be loaded at first, then it starts (and runs nothing); either way the job fails
    silently, and the program ends with status 1. Coarse steps, and every size where the
    memory given back first holds the interpreter stand-in: the resident part, the stand-in's
    image and the copies of the environment with their headers. One paragraph past the
    smallest such block, the stand-in's shrink of its block writes the new header where DOS
    set its stack (tests/dos/README.md)."""
    lowest = max(start_paragraphs(), loaded_at_least())
    first_fit = resident_paragraphs() + symbol_offset("image_paragraphs", "PROBE")
    fine = range(first_fit, first_fit + ENVIRONMENT_ALLOWANCE)
    sizes = sorted({*range(lowest + 20, lowest + 421, 20), *fine})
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
    first = sizes[started.index(True)]
    checks.true(first - 1 in fine and first + 1 in fine,
                f"the interpreter first started with {first} paragraphs, not inside {fine}")


@case("memory.block_smaller_than_the_image_is_not_overrun")
def check_too_little_for_the_program():
    """DOS loads a .COM into any block that holds its file, smaller than the program's image
    with its data and stack: the program must not write past its block. Loaded into a block
    that cannot hold the image (or the room its unpacking takes, where that is more), it says so
    with the bare text of a failure while it sets up and ends with status 255; from a block that
    holds it, it runs (status 1 here: too little is left for the interpreter)."""
    image = start_paragraphs()
    # Every size across the smallest block DOS loads the file into, where the stack DOS sets lies
    # on the file's last bytes; coarse steps up to the image, then every size across that
    # boundary. Both lie higher by the copy of the environment that DOS takes first.
    lowest = range(file_paragraphs(), file_paragraphs() + ENVIRONMENT_ALLOWANCE + 8)
    sizes = sorted({*lowest, *range(lowest.stop, image, 8), *range(image, image + ENVIRONMENT_ALLOWANCE)})
    # The probe, loaded the same way, tells what DOS takes from a free block before the
    # program gets the rest. The copy of the environment ends with the program's path, so the
    # probe is loaded from a path as long as QUORBEL's.
    result = run_ladder(sizes, before=["copy C:\\PROBE.COM C:\\PROBEXX.COM>NUL",
                                       eaten(PROBED_BLOCK, "C:\\PROBEXX.COM"),
                                       "ren C:\\PROBE.LOG GIVEN.LOG"])
    (given,) = probe_log.parse(result.files["GIVEN.LOG"])
    taken_first = PROBED_BLOCK - given.block
    outcomes = []
    for size in sizes:
        got, output = result.statuses.get(f"RUN{size}"), result.files.get(f"OUT{size}.TXT")
        checks.true(got != GUARD_DAMAGED,
                    f"with a free block of {size} paragraphs (the image needs "
                    f"{image}, the file {file_paragraphs()}) QUORBEL wrote past "
                    f"its block; it printed {output!r}")
        if (got, output) == (NOT_LOADED, b""):
            outcomes.append("not loaded")
        elif size - taken_first >= image:
            checks.equal((got, output), (1, t.BANNER_LINES),
                         f"status and output with a block of {size - taken_first} paragraphs")
            outcomes.append("ran")
        else:
            checks.equal((got, output), (255, b"Out of memory"),
                         f"status and output with a block of {size - taken_first} paragraphs")
            outcomes.append("refused")
    # DOS's own loader refuses the smallest blocks; every block it loads into below the image
    # is refused by the program, up to the last size short of the image. Where the loader needs
    # more than the image, its refusals go on past the image and none is the program's.
    kinds = [kind for number, kind in enumerate(outcomes)
             if number == 0 or kind != outcomes[number - 1]]
    loader_needs_more = loaded_at_least() > image
    checks.equal(kinds, ["not loaded", "ran"] if loader_needs_more else ["not loaded", "refused", "ran"],
                 "outcomes from the smallest block up")


ARENA = b"DOS memory-arena error"
FAR_HEAP = b"Far heap corrupt"


def short_report(text: bytes, listed: bool = False) -> bytes:
    """LISTED: after the listing command, which the interpreter may write a line for."""
    return (t.BANNER_LINES + (interpreters.command_output(b"") if listed else b"") + b"\r\n" + text
            + b"\r\n")


# The resizes of a job: at start-up, before the listing command (memory given back), those the
# interpreter makes of its own block as it starts, and one after the command (memory taken
# back). SKIP of them go through, COUNT after them are refused with CODE.
RESIZES = {
    # Still setting up: the bare text.
    "at_start_up_records_destroyed": dict(skip=0, code=7, count=1, output=ARENA,
                                          exit_status=255),
    "at_start_up_largest_refused": dict(skip=0, code=8, count=2, output=ARENA,
                                        exit_status=255),
    # Memory records destroyed, or a block DOS does not know: the short report; the clean-up
    # does not run, so a listing already written stays.
    "before_the_listing_records_destroyed": dict(skip=1, code=7, count=1,
                                                 output=short_report(ARENA), exit_status=255),
    "before_the_listing_block_refused": dict(skip=1, code=9, count=1,
                                             output=short_report(FAR_HEAP), exit_status=255),
    # SKIP None: past those the interpreter makes of its own block as well.
    "after_the_listing_records_destroyed": dict(skip=None, code=7, count=1, output=None,
                                                exit_status=255, listed=b"A.ANS\r\n",
                                                needs="listing"),
    # Too little memory, asked twice: an ordinary failure, caught silently.
    "before_the_listing_too_little": dict(skip=1, code=8, count=2, output=t.BANNER_LINES,
                                          exit_status=1),
}


@table("memory.resize_refused", RESIZES)
def check_resize_refused(skip, code, count, output, exit_status, listed=None):
    """LISTED: the listing that the listing command left, which only the clean-up deletes."""
    if skip is None:
        skip, output = 2 + interpreters.resizes_at_start(), short_report(ARENA, listed=True)
    result = rig.run(rig.Scenario(batch=[
        f"DOSFAIL 4A {code} {skip} {count} C:\\QUORBEL.COM C:\\SCR OUT.ANS>OUT.TXT",
        status("RUN")], files=ONE_SCREEN))
    checks.status(result, "RUN", exit_status)
    checks.output(result, "OUT.TXT", output)
    checks.equal(result.files.get("RANDOM"), listed, "RANDOM")
    checks.true("OUT.ANS" not in result.files, "OUT.ANS was made")


@case("memory.short_report_on_the_console")
def check_short_report_on_the_console():
    """After the short report the program asks for no key and leaves the cursor hidden and
    Ctrl-Break checking off, but takes its handlers out of the vectors."""
    result = rig.run(rig.Scenario(batch=[
        "set PROBEDO=BX", "PROBE", "ren C:\\PROBE.LOG ALONE.LOG", "set PROBEDO=X",
        "CURSOR 0 0 6 7", "DOSFAIL 4A 7 1 1 C:\\QUORBEL.COM C:\\SCR OUT.ANS", status("RUN"),
        dump("AFTER"), "PROBE"], files=ONE_SCREEN, timeout=10))
    checks.status(result, "RUN", 255)
    after = result.screens["AFTER"]
    checks.rows(after, {1: (t.BANNER.decode(), t.BANNER_COLOUR), 4: ARENA.decode()})
    checks.true(after.cursor_start & 0x20, f"cursor shown: {after.cursor_shape}")
    (before,) = probe_log.parse(result.files["ALONE.LOG"])
    (probed,) = probe_log.records_of(result)
    checks.equal((probed.vectors, probed.break_on), (before.vectors, False),
                 "vectors and Ctrl-Break checking after the program")


@case("memory.resident_program_above_the_block_clean_up_stays_inside")
def check_resident_program_above():
    """The interpreter stand-in writes the listing and stays resident, its environment and 40h
    paragraphs of its own block right above the block the program keeps: taking the memory
    back is refused ("Out of memory", caught), no copy runs, and the clean-up deletes RANDOM
    from within that block. Nothing above it is written: the resident blocks' headers are as
    DOS made them and the environment, filled with CHAIN's guard byte (and made longer than the
    program's buffers by the padding), still holds it; the chain ends in its Z block."""
    padding = [f"set PAD{number}={'P' * 100}" for number in range(8)]
    result = rig.run(rig.Scenario(batch=[
        "set PROBEDO=LT", *padding,
        with_comspec("C:\\PROBE.COM", "C:\\SCR OUT.ANS", redirect="OUT.TXT"), status("RUN"),
        "C:\\CHAIN C:\\CHAIN.LOG"],
        files={**ONE_SCREEN, "LISTING.DAT": b"A.ANS\r\n"}))
    checks.status(result, "RUN", 1)
    checks.output(result, "OUT.TXT", t.BANNER_LINES)
    checks.no_listing_left(result)
    checks.true("OUT.ANS" not in result.files, "OUT.ANS was made")
    (probed,) = probe_log.records_of(result)  # the listing command only
    blocks = chain_log.parse(result.files["CHAIN.LOG"])
    checks.equal([chr(b.kind) for b in blocks], ["M"] * (len(blocks) - 1) + ["Z"],
                 "the chain's header types")
    checks.true(all(b.end == after.header for b, after in zip(blocks, blocks[1:])),
                f"blocks that do not follow each other: {blocks}")
    above = {b.header: b for b in blocks}
    environment = above.get(probed.parent_psp + probed.parent_block)
    checks.true(environment, f"no header right above the program's block: {blocks}")
    checks.equal((environment.owner, environment.size, environment.unguarded),
                 (probed.psp, probed.environment_block, 0),
                 "owner, size and bytes not guarded of the resident environment")
    resident = above.get(environment.end)
    checks.equal((resident.header + 1, resident.owner, resident.size) if resident else None,
                 (probed.psp, probed.psp, 0x40), "the resident block after it")
