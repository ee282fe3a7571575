"""Hostile runs: command tails no batch line can pass, odd bytes in names and listings, and
Ctrl-C or Ctrl-Break typed at the program; each with the exact end it must have."""

from dataclasses import dataclass

import cases_job
import cases_report
import checks
import interpreters
import rig
import probe_log
import program_texts as t
from batch import ONE_SCREEN, dump, status, with_comspec
from registry import case, table

# The probe stands for the interpreter: for DIR it writes LISTING.DAT as RANDOM, any other
# command (the copy) it only records, so hostile bytes never meet the interpreter's own COPY.
# COMSPEC names it for TAILRUN and QUORBEL alone: FreeCOM reads its message texts from the file
# COMSPEC names, and SvarCOM reloads itself from it, so neither may find the probe there.
PROBE = ["set PROBEDO=LN"]
RUN = "WITHENV COMSPEC=C:\\PROBE.COM C:\\TAILRUN.COM C:\\TAIL.DAT C:\\QUORBEL.COM"
# Every line a name: every run must copy it, whatever its draw.
NAMES_32 = b"A.ANS\r\n" * 32
RUNS = 5
KEPT = b"not a listing\r\n"


@dataclass
class Job:
    """The job road: the listing and copy commands the probe must see, and what is shown."""
    source: bytes
    output: bytes
    names: frozenset = frozenset({b"A.ANS"})  # names the copy may take; none: no copy runs
    listed: bool = True                       # False: the listing command is too long to run


ROADS = {"none": t.BANNER_LINES, "usage": t.USAGE_ROAD, "no_output": t.NO_OUTPUT_ROAD}


def run_tail(tail: bytes, runs: int, listing: bytes = NAMES_32, redirect: bool = True):
    """RUNS runs of QUORBEL.COM with the command tail TAIL, each with a RANDOM of its own in
    the current directory beforehand; run N leaves OUTN.TXT, RUNN, LEFTN (RANDOM, if still
    there) and PROBEN.LOG."""
    batch = list(PROBE)
    for run in range(runs):
        to = f">OUT{run}.TXT" if redirect else ""
        batch += ["WAIT", "copy C:\\KEPT.DAT C:\\RANDOM > NUL", "cls", RUN + to,
                  status(f"RUN{run}"), dump(f"AFTER{run}"),
                  f"if exist C:\\RANDOM ren C:\\RANDOM LEFT{run}",
                  f"if exist C:\\PROBE.LOG ren C:\\PROBE.LOG PROBE{run}.LOG"]
    return rig.run(rig.Scenario(batch=batch, files={
        **ONE_SCREEN, "TAIL.DAT": tail, "LISTING.DAT": listing, "KEPT.DAT": KEPT}))


def commands_of(result, run: int) -> list:
    return [r.tail_text for r in probe_log.parse(result.files.get(f"PROBE{run}.LOG", b""))]


def check_job_runs(result, runs: int, job: Job, listing_output: bytes = b"") -> None:
    """Each run listed JOB.source and copied one of JOB.names, status 0; with no names, or a
    listing command too long to run, it ended after the listing (or before it) with status 1.
    LISTING_OUTPUT: what the listing command wrote to standard output."""
    listing = b"/C DIR " + job.source + b"\\*.* /b>random"
    prefix, suffix = b"/C copy " + job.source + b"\\", b" " + job.output
    copies = job.listed and bool(job.names)
    for run in range(runs):
        checks.status(result, f"RUN{run}", 0 if copies else 1)
        checks.equal(result.files.get(f"LEFT{run}"), None, f"run {run}: RANDOM left")
        commands, got = commands_of(result, run), result.files.get(f"OUT{run}.TXT")
        if not copies:
            checks.equal(commands, [listing] if job.listed else [], f"run {run}: commands")
            checks.equal(got, t.BANNER_LINES + (listing_output if job.listed else b""),
                         f"run {run} that copied nothing: its output")
            continue
        checks.equal((len(commands), commands[0]), (2, listing), f"run {run}: commands")
        copy = commands[1]
        checks.true(copy.startswith(prefix) and copy.endswith(suffix),
                    f"run {run}: copy command {copy!r} is not {prefix!r} NAME {suffix!r}")
        name = copy[len(prefix):len(copy) - len(suffix)]
        checks.true(name in job.names, f"run {run} copied {name!r}, none of {set(job.names)}")
        checks.equal(got, t.BANNER_LINES + listing_output + t.line() + t.line(t.plain(
            t.confirmation(job.source, name, job.output))), f"run {run}: its output")


def control_bytes(first: int, last: int) -> bytes:
    """Bytes FIRST to LAST but CR, which would end the tail."""
    return bytes(b for b in range(first, last + 1) if b != 0x0D)


TAILS = {
    # Blanks only: nothing is left once they are skipped, and the clean-up runs.
    "lone_blank": dict(tail=b" ", road="none"),
    "only_blanks_126": dict(tail=b" " * 126, road="none"),
    "blanks_then_nul": dict(tail=b"   \0C:\\SCR OUT.ANS", road="none"),
    # Usage requests, and near misses.
    "blank_question_mark": dict(tail=b" ?", road="usage"),
    "question_mark_after_125_blanks": dict(tail=b" " * 125 + b"?", road="usage"),
    "question_mark_then_nul": dict(tail=b"?\0 OUT.ANS", road="usage"),
    "question_mark_then_cr": dict(tail=b"?\r OUT.ANS", road="usage"),
    "question_mark_blank": dict(tail=b"? ", road=Job(b"?", b"")),
    "slash_question_mark_blank_x": dict(tail=b"/? x", road=Job(b"/?", b"X")),
    "minus_question_mark": dict(tail=b"-?", road="no_output"),
    "two_question_marks": dict(tail=b"??", road="no_output"),
    "slash_question_mark_x": dict(tail=b"/?x", road="no_output"),
    "tab_question_mark": dict(tail=b"\t?", road="no_output"),  # a tab is not skipped
    "question_mark_tab": dict(tail=b"?\t", road="no_output"),
    # 126 bytes, the most DOS passes: its last byte is read.
    "126_bytes_blank_last": dict(tail=b"C:\\" + b"D" * 122 + b" ",
                                 road=Job(b"C:\\" + b"D" * 122, b"", listed=False)),
    "126_bytes_copy_too_long": dict(tail=b"C:\\SCR " + b"O" * 119,
                                    road=Job(b"C:\\SCR", b"O" * 119, names=frozenset())),
    # Bytes other than a to z pass unchanged; a CR or LF is printed as a line end.
    "control_bytes": dict(tail=control_bytes(1, 12) + b" " + control_bytes(14, 31),
                          road=Job(control_bytes(1, 12), control_bytes(14, 31))),
    "high_bytes_in_the_source": dict(tail=bytes(range(0x80, 0xC0)) + b" out",
                                     road=Job(bytes(range(0x80, 0xC0)), b"OUT")),
    "high_bytes_in_the_output_name": dict(tail=b"c:\\scr " + bytes(range(0xC0, 0x100)),
                                          road=Job(b"C:\\SCR", bytes(range(0xC0, 0x100)))),
    "bytes_next_to_a_and_z": dict(tail=b"c:\\scr `az{@AZ[~\x7f",
                                  road=Job(b"C:\\SCR", b"`AZ{@AZ[~\x7f")),
    "nul_ends_the_tail": dict(tail=b"C:\\SCR OUT.ANS\0MORE", road=Job(b"C:\\SCR", b"OUT.ANS")),
    "cr_ends_the_tail": dict(tail=b"C:\\SCR OUT.ANS\rMORE", road=Job(b"C:\\SCR", b"OUT.ANS")),
    # The output name keeps every blank after the first, inside and at its end.
    "output_name_of_two_words_and_blanks": dict(tail=b"C:\\SCR TWO  WORDS ",
                                                road=Job(b"C:\\SCR", b"TWO  WORDS ")),
    "blank_last_gives_an_empty_output_name": dict(tail=b"C:\\SCR ", road=Job(b"C:\\SCR", b"")),
    # Redirection signs, quotes and percent signs are the interpreter's business.
    "signs_reach_the_interpreter": dict(tail=b'C:\\SCR "A B" %PATH% >NUL <X |Y',
                                        road=Job(b"C:\\SCR", b'"A B" %PATH% >NUL <X |Y')),
}


@table("hostile.tail", TAILS)
def check_tail(tail, road):
    """The tail reaches QUORBEL byte for byte through TAILRUN; redirected output, status,
    commands, and whether RANDOM (made before each run) is left."""
    if isinstance(road, Job):
        check_job_runs(run_tail(tail, RUNS), RUNS, road)
        return
    result = run_tail(tail, 1)
    checks.output(result, "OUT0.TXT", ROADS[road])
    checks.status(result, "RUN0", 1 if road == "no_output" else 0)
    checks.equal(commands_of(result, 0), [], "commands run")
    checks.equal(result.files.get("LEFT0"), KEPT if road == "usage" else None, "RANDOM left")


@case("hostile.screen.control_and_high_bytes_one_column_each")
def check_bytes_on_screen():
    """On the console each byte of the confirmation line is one cell, its glyph in colour 10;
    only the LF inside it moves to the next row."""
    output = control_bytes(1, 31) + bytes(range(0xF0, 0x100))
    result = run_tail(b"C:\\SCR " + output, RUNS, redirect=False)
    shown = t.confirmation(b"C:\\SCR", b"A.ANS", output)
    before, after = shown.split(b"\n")
    rows = {1: t.BANNER, 4: before, 5: after}
    for run in range(RUNS):
        checks.status(result, f"RUN{run}", 0)
        screen = result.screens[f"AFTER{run}"]
        checks.equal(commands_of(result, run)[1:], [b"/C copy C:\\SCR\\A.ANS " + output],
                     f"run {run}: copy command")
        checks.equal(screen.attributes(4)[:len(before)] + screen.attributes(5)[:len(after)],
                     bytes([t.CONFIRMATION_COLOUR]) * (len(before) + len(after)),
                     f"run {run}: colours of the confirmation line")
        for row in range(screen.rows):
            cells = bytes(screen.cells[row * screen.columns * 2:(row + 1) * screen.columns * 2:2])
            checks.equal(cells.rstrip(b" \0"), rows.get(row, b""),
                         f"run {run}, row {row}\n{screen.show()}")


# A source folder whose names hold bytes 128 to 255, listed by the interpreter's own DIR. DOSBox
# takes host names byte for byte and upper-cases only a to z; its COPY refuses such names
# ("Illegal Path."), so the probe records the copy without running it.
HIGH_NAMES = {b"\x82t\x82.ans": b"\x82T\x82.ANS", b"\xe1\x9a.ans": b"\xe1\x9a.ANS",
              b"na\xefve.txt": b"NA\xefVE.TXT", b"\xff\xfe": b"\xff\xfe"}
HIGH_RUNS = 8  # each a tick apart, so that the picks differ


@case("hostile.source_names_with_high_bytes", needs="listing")
def check_high_names():
    files = {"HIGH/" + host.decode("utf-8", "surrogateescape"): b"screen " + host
             for host in HIGH_NAMES}
    batch = ["set PROBEDO=N"]
    for run in range(HIGH_RUNS):
        batch += ["WAIT", with_comspec("C:\\PROBE.COM", "C:\\HIGH OUT.ANS", f"OUT{run}.TXT"),
                  status(f"RUN{run}"), f"if exist C:\\PROBE.LOG ren C:\\PROBE.LOG PROBE{run}.LOG"]
    result = rig.run(rig.Scenario(batch=batch, files=files))
    checks.no_listing_left(result)
    check_job_runs(result, HIGH_RUNS, Job(b"C:\\HIGH", b"OUT.ANS",
                                          names=frozenset(HIGH_NAMES.values())),
                   listing_output=interpreters.command_output(b""))


B_NAMES = b"B.ANS\r\n" * 200  # what a reader that missed the end mark would mostly pick
# Each listing with the lines it must be read as, and the lines drawn (by the clock): the first
# and the last, unless the row names others.
LISTINGS = {
    # The end mark ends the content, inside a line too, and past the first 512 bytes.
    "end_mark_inside_a_name": dict(listing=b"A.ANS\r\n" * 31 + b"A.A\x1aNS\r\n" + B_NAMES,
                                   lines=[b"A.ANS"] * 31 + [b"A.A"]),
    "end_mark_past_the_first_buffer": dict(listing=b"A.ANS\r\n" * 80 + b"\x1a" + B_NAMES,
                                           lines=[b"A.ANS"] * 80),
    "end_mark_first": dict(listing=b"\x1a" + NAMES_32, lines=[]),
    # NUL bytes vanish, also where a name straddles two 512-byte reads (line 47).
    "nul_only_lines_are_empty": dict(listing=b"\0\0\r\n" * 32, lines=[b""] * 32),
    "nul_across_the_buffer_end": dict(listing=b"A\0.A\0\0NS\0\r\n" * 64, lines=[b"A.ANS"] * 64,
                                      picks=[47, 64]),
    # A CR not followed by LF ends the line and the next byte begins the next one: CR CR LF
    # gives an empty line, which copies nothing; lone CRs give only empty ones.
    "cr_then_a_name_begins_the_next_line": dict(listing=b"A.ANS\rB.ANS\r\n" * 16,
                                                lines=[b"A.ANS", b"B.ANS"] * 16,
                                                picks=[1, 2, 32]),
    "cr_cr_lf_adds_an_empty_line": dict(listing=b"A.ANS\r\r\nB.ANS\r\n" * 11,
                                        lines=[b"A.ANS", b"", b"B.ANS"] * 11, picks=[1, 2, 33]),
    "lone_crs_are_empty_lines": dict(listing=b"\r" * 32, lines=[b""] * 32),
    # Bytes of 9Bh and above are ordinary wherever they stand, before a CR LF and before the end
    # mark too: the last line is the one such byte before the mark, and none after it counts.
    "high_bytes_are_ordinary": dict(listing=b"\x9bA.AN\xff\r\nB\xe9\r\n\xff\r\n" * 8
                                    + b"\x9b\x1aC\r\nD\r\n",
                                    lines=[b"\x9bA.AN\xff", b"B\xe9", b"\xff"] * 8 + [b"\x9b"],
                                    picks=[1, 2, 24, 25]),
    # LF CR stays in the name; on a file each becomes a line end.
    "lf_cr_stays_in_the_name": dict(listing=b"A\n\rB\r\n" * 32, lines=[b"A\n\rB"] * 32),
}


@table("hostile.listing", LISTINGS)
def check_listing(listing, lines, picks=None):
    cases_job.check_picks(listing, lines, picks)


# Keys typed while the program runs: KEYFEED puts them into the BIOS buffer before it starts
# (0:), so they wait there through every line it prints; DOSBox never calls int 23h, so only
# the key itself can be seen, and it must still be waiting afterwards. A letter goes first:
# DOSBox drops a Ctrl-Break word (0000h) from the head of the buffer whenever it is asked for
# the console's device information, which the program asks at start for standard input; and a
# real kernel takes a Ctrl-C at the head of the buffer for itself at its next call that looks
# for one (FreeDOS even around a program that makes no call: its batch file then asks whether
# to end).
CTRL_C, CTRL_BREAK, ENTER, LETTER = "2E03", "0000", "1C0D", "2D78"
TYPED = {
    "ctrl_c_no_arguments": dict(tail="", keys=[CTRL_C]),
    "ctrl_break_no_arguments": dict(tail="", keys=[CTRL_BREAK]),
    "ctrl_c_and_ctrl_break_usage": dict(tail="?", keys=[CTRL_C, CTRL_BREAK, CTRL_C]),
    "ctrl_c_and_ctrl_break_no_output_name": dict(tail="C:\\SCR", keys=[CTRL_BREAK, CTRL_C]),
}


@table("hostile.typed_while_printing", TYPED)
def check_typed(tail, keys):
    keys = [LETTER, *keys]
    feed = ",".join(f"0:{key}" for key in keys)
    run = f"KEYFEED {feed} C:\\QUORBEL.COM {tail}".rstrip()
    result = rig.run(rig.Scenario(batch=[
        run + ">C:\\OUT.TXT", status("FILE"), dump("FILE"),
        "cls", dump("BEFORE"), run, status("CONSOLE"), dump("AFTER")], files={"RANDOM": KEPT}))
    expected = {"": t.BANNER_LINES, "?": t.USAGE_ROAD}.get(tail, t.NO_OUTPUT_ROAD)
    checks.output(result, "OUT.TXT", expected)
    ends_with = 1 if expected == t.NO_OUTPUT_ROAD else 0
    checks.status(result, "FILE", ends_with)
    checks.status(result, "CONSOLE", ends_with)
    checks.equal(result.files.get("RANDOM"), KEPT if tail == "?" else None, "RANDOM left")
    # The keys of both runs are still in the BIOS buffer: neither run read any of them.
    checks.equal(result.screens["FILE"].keys_waiting, len(keys), "keys after one run")
    after = result.screens["AFTER"]
    checks.equal(after.keys_waiting, 2 * len(keys), "keys after two runs")
    lines = [line.decode() for line in expected.split(b"\r\n")[:-1]]
    colours = {1: t.BANNER_COLOUR, 3: t.BANNER_COLOUR, 4: t.USAGE_COLOUR}
    checks.rows(after, {row: (text, colours[row]) for row, text in enumerate(lines) if text})
    checks.cursor(after, (len(lines), 0), result.screens["BEFORE"].cursor_shape)


@case("hostile.typed_while_printing.ctrl_c_and_ctrl_break_job", needs="listing")
def check_typed_job():
    """The job with both keys waiting: listing, copy and confirmation as without them, and the
    keys still waiting after it."""
    keys = ",".join(f"0:{key}" for key in (LETTER, CTRL_C, CTRL_BREAK))
    result = rig.run(rig.Scenario(batch=[
        f"KEYFEED {keys} C:\\QUORBEL.COM C:\\SCR OUT.ANS", status("RUN"), dump("AFTER")],
        files=ONE_SCREEN))
    checks.status(result, "RUN", 0)
    checks.no_listing_left(result)
    checks.equal(result.files.get("OUT.ANS"), ONE_SCREEN["SCR/A.ANS"], "OUT.ANS")
    # Below the banner: what the listing and the copy command wrote, an empty row, the
    # confirmation.
    commands = interpreters.job_rows("C:\\SCR", "A.ANS", "OUT.ANS")
    confirmation = ("Copy C:\\SCR\\A.ANS OUT.ANS", t.CONFIRMATION_COLOUR)
    after = result.screens["AFTER"]
    checks.rows(after, {1: (t.BANNER.decode(), t.BANNER_COLOUR),
                        **{3 + n: text for n, text in enumerate(commands)},
                        4 + len(commands): confirmation})
    checks.equal(after.keys_waiting, 3, "keys after the job")


# The key prompt after a failure report (the clean-up cannot delete RANDOM: on DOSBox's CD-ROM,
# or refused by DOSFAIL on a real kernel, as the report cases arrange it): keys typed
# before it are discarded, the first key after it ends the wait, and the rest are dropped. A
# Ctrl-C typed ahead waits behind a letter ({ahead}) on a kernel that would take it at the head of
# the buffer for itself before the program starts.
KEY_PROMPT = {
    "ctrl_c_typed_ahead_is_discarded": dict(keys=f"{{ahead}}0:{CTRL_C},+1:{ENTER}"),
    "ctrl_break_typed_ahead_is_discarded": dict(keys=f"0:{CTRL_BREAK},+1:{ENTER}"),
    "second_ctrl_c_is_dropped": dict(keys=f"+1:{CTRL_C},+1:{CTRL_C}"),
    "ctrl_break_after_ctrl_c_is_dropped": dict(keys=f"+1:{CTRL_C},+1:{CTRL_BREAK}"),
}


@table("hostile.key_prompt", KEY_PROMPT)
def check_key_prompt(keys):
    ahead = f"0:{LETTER}," if rig.kernel().takes_ctrl_c_at_buffer_head else ""
    cases_report.check_key_prompt(keys.format(ahead=ahead))


@case("hostile.key_prompt.ctrl_break_ends_the_wait")
def check_break_at_key_prompt():
    """Ctrl-Break pressed (KEYFEED !) at the key prompt ends the wait as any key does, and
    leaves nothing waiting. A kernel may echo it after the prompt (FreeDOS's "^C": its 0Ch with
    07h reads no Ctrl-C as a break, but sees the break)."""
    result = cases_report.on_cd_rom([dump("BEFORE"), "C:\\KEYFEED +1:! C:\\QUORBEL.COM",
                                     status("RUN"), dump("AFTER")])
    checks.status(result, "RUN", 255)
    after = result.screens["AFTER"]
    checks.true(cases_report.REPORT.fullmatch(after.text(4).encode()),
                f"row 4 holds no report\n{after.show()}")
    checks.rows(after, {1: (t.BANNER.decode(), t.BANNER_COLOUR), 4: (after.text(4), 0x07),
                        6: (t.KEY_PROMPT.decode() + rig.kernel().break_echo, 0x07)})
    checks.cursor(after, (7, 0), result.screens["BEFORE"].cursor_shape)
    checks.equal((after.keys_waiting, after.input_waiting), (0, False),
                 "keys left waiting after the program")
