"""The failure report: a listing file the clean-up cannot delete (on a CD-ROM drive in DOSBox; on a
real kernel DOSFAIL refuses the deletions), the report's bytes and address, and the key prompt
that follows it on the console."""

import re

import checks
import rig
import probe_log
import program_texts as t
from batch import ONE_SCREEN, dump, status, with_comspec
from registry import case, table
from scenario import build_dir

REPORT = re.compile(rb"File not found in line No line number in module QUORBEL  at address "
                    rb"([0-9A-F]{4}):([0-9A-F]{4})")
LEFT = b"a listing nobody can delete\r\n"


def refused(command: str, count: int = 2) -> str:
    """COMMAND, in which C:\\QUORBEL.COM finds its deletions refused: on a CD-ROM by the drive,
    where the runner has one (DOSBox), else by DOSFAIL, which refuses the first COUNT with error
    2 as well."""
    if rig.runner().cd_rom:
        return command
    return command.replace("C:\\QUORBEL.COM", f"C:\\DOSFAIL.COM 41 2 0 {count} C:\\QUORBEL.COM", 1)


def on_cd_rom(batch, files=None, listing=LEFT, before=(), **options):
    """Runs the batch lines BEFORE, then the batch, each of its commands through refused(), in
    the folder C:\\CDROM holding a file RANDOM: where the runner mounts CD-ROMs (DOSBox) that
    folder is drive D:, a CD-ROM, which refuses to delete RANDOM, with error 2."""
    files = dict(files or {}, **{"CDROM/RANDOM": listing})
    if not rig.runner().cd_rom:
        return rig.run(rig.Scenario(batch=[*before, "cd \\CDROM", *map(refused, batch)],
                                    files=files, **options))
    return rig.run(rig.Scenario(batch=[*before, "d:", *batch], files=files,
                                autoexec=["mount d {c}/CDROM -t cdrom"], **options))


@case("report.listing_not_deleted_redirected")
def check_report_redirected():
    """A job before, in C:\\, started the same way (with nothing refused) so that it is loaded
    at the same segment, shows where QUORBEL lies."""
    job = refused(with_comspec("C:\\PROBE.COM", "C:\\SCR C:\\OUT.ANS", redirect="NUL"), count=0)
    result = on_cd_rom([with_comspec("C:\\PROBE.COM", redirect="C:\\OUT.TXT"),
                        status("RUN")], files=ONE_SCREEN, before=[job])
    checks.status(result, "RUN", 255)
    got = result.files.get("OUT.TXT", b"")
    address = REPORT.search(got)
    checks.true(address, f"no failure report in {got!r}")
    checks.output(result, "OUT.TXT", t.BANNER_LINES + t.full_report(
        b"File not found", address.group(1) + b":" + address.group(2)))
    checks.true("RANDOM" not in result.files, "the job before left its listing")
    # The segment is the one QUORBEL was loaded at, as the probe saw it from the job before.
    psp = probe_log.records_of(result)[0].parent_psp
    checks.equal(int(address.group(1), 16), psp, "segment of the report's address")
    size = len((build_dir() / "QUORBEL.BIN").read_bytes())  # as unpacked
    checks.true(0x100 <= int(address.group(2), 16) < 0x100 + size,
                "offset of the report's address lies in the program's code")
    checks.equal(result.files.get("CDROM/RANDOM"), LEFT, "RANDOM on the CD-ROM")


# Keys go in one tick after the program's first flush-and-read call (KEYFEED +1), before the
# program starts (0), inside the prompt's pause (~), or right before the read (=), as a key typed
# at the pause's end.
KEYS = {
    "enter": dict(keys="+1:1C0D"),
    "ctrl_c_is_an_ordinary_key": dict(keys="+1:2E03"),
    "function_key_counts_as_one": dict(keys="+1:3B00"),
    "key_typed_ahead_is_discarded": dict(keys="0:1E61,+1:1C0D"),
    "key_typed_during_the_pause_is_discarded": dict(keys="~:1E61,+5:1C0D"),
    "key_typed_as_the_pause_ends_is_discarded": dict(keys="=:1E61,+5:1C0D"),
}


@table("report.key_prompt", KEYS)
def check_key_prompt(keys):
    """On the console the report is followed by the key prompt; the one key fed after it ends
    the wait, and nothing of it is left for the next program."""
    result = on_cd_rom([dump("BEFORE"), f"C:\\KEYFEED {keys} C:\\QUORBEL.COM", status("RUN"),
                        dump("AFTER")])
    checks.status(result, "RUN", 255)
    after = result.screens["AFTER"]
    checks.true(REPORT.fullmatch(after.text(4).encode()), f"row 4 holds no report\n{after.show()}")
    checks.rows(after, {1: (t.BANNER.decode(), t.BANNER_COLOUR), 4: (after.text(4), 0x07),
                        6: (t.KEY_PROMPT.decode(), 0x07)})
    checks.cursor(after, (7, 0), result.screens["BEFORE"].cursor_shape)
    checks.equal((after.keys_waiting, after.input_waiting), (0, False),
                 "keys left waiting after the program")


def screen_after_report(start: list, row: int, report: str, prompt: bool = True):
    """The rows and the cursor that the rules give for the no-arguments road ending in a full
    report and, if PROMPT, its key prompt on an 80x25 screen, from the rows START with the
    cursor on ROW.

    The console writes the banner lines and scrolls only the text area (rows 0 to 23) above
    the kept last row. The report goes through DOS, whose teletype starts at the console's
    cursor and scrolls the whole screen at the last row; each of its line ends moves the
    console's cursor one row down, at most to row 23, where the visible cursor ends."""
    rows, bottom, last = list(start), 23, 24

    def scroll(lowest: int) -> None:
        rows[:lowest + 1] = rows[1:lowest + 1] + [""]

    def write(at: int, text: str) -> None:
        rows[at] = text + rows[at][len(text):]

    if row > bottom:
        scroll(bottom)
        row = bottom
    for text in ("", t.BANNER.decode(), ""):
        write(row, text)
        if row == bottom:
            scroll(bottom)
        else:
            row += 1
    teletype = row
    pieces = [None, report, None] + ([None, t.KEY_PROMPT.decode(), None] if prompt else [])
    for text in pieces:
        if text:
            write(teletype, text)
            continue
        if teletype == last:
            scroll(last)
        else:
            teletype += 1
        row = min(row + 1, bottom)
    return rows, (row, 0)


LOW_ROWS = {
    "last_row": dict(row=24),
    "row_above_the_last": dict(row=23),
}


@table("report.from_a_low_row", LOW_ROWS)
def check_report_from_a_low_row(row):
    """Rows above the cursor full of text and the last row marked: the screen and the cursor
    after the report are those the rules give; the visible cursor never ends on the last row."""
    start = [f"R{number:02}" for number in range(row)] + [""] * (24 - row) + ["LASTROW"]
    result = on_cd_rom([*(f"echo {text}" for text in start[:row]),
                        "C:\\CURSOR 24 0 6 7 LASTROW", f"C:\\CURSOR {row} 0 6 7", dump("BEFORE"),
                        "C:\\KEYFEED +1:1C0D C:\\QUORBEL.COM", status("RUN"), dump("AFTER")])
    checks.status(result, "RUN", 255)
    before, after = result.screens["BEFORE"], result.screens["AFTER"]
    checks.equal((before.lines(), before.cursor), (start, (row, 0)), "the screen beforehand")
    reports = [line for line in after.lines() if REPORT.fullmatch(line.encode())]
    checks.equal(len(reports), 1, f"report rows\n{after.show()}")
    rows, cursor = screen_after_report(start, row, reports[0])
    checks.rows(after, dict(enumerate(rows)))
    checks.cursor(after, cursor, before.cursor_shape)


@case("report.standard_input_from_a_file_has_no_key_prompt")
def check_report_without_prompt():
    """Standard input from a file: the report is on the console, and no key is asked for (a
    prompt here waits for ever in DOSBox: the run is given a few seconds)."""
    result = on_cd_rom([dump("BEFORE"), "C:\\QUORBEL.COM < C:\\KEYS.TXT", status("RUN"),
                        dump("AFTER")], files={"KEYS.TXT": b"x\r\n"}, timeout=10)
    checks.status(result, "RUN", 255)
    before, after = result.screens["BEFORE"], result.screens["AFTER"]
    reports = [line for line in after.lines() if REPORT.fullmatch(line.encode())]
    checks.equal(len(reports), 1, f"report rows\n{after.show()}")
    rows, cursor = screen_after_report(before.lines(), before.cursor_row, reports[0],
                                       prompt=False)
    checks.rows(after, dict(enumerate(rows)))
    checks.cursor(after, cursor, before.cursor_shape)


@case("report.after_the_confirmation_line", needs="listing")
def check_report_after_confirmation():
    """The job copies the name in RANDOM (on DOSBox's CD-ROM the listing command cannot write
    RANDOM, so the job reads the one there), confirms, and then fails to delete it: the report
    comes below the confirmation line, after one empty row."""
    result = on_cd_rom(["C:\\KEYFEED +1:1C0D C:\\QUORBEL.COM C:\\SCR C:\\OUT.ANS",
                        status("RUN"), dump("AFTER")], files=ONE_SCREEN, listing=b"A.ANS\r\n")
    checks.status(result, "RUN", 255)
    after = result.screens["AFTER"]
    lines = after.lines()
    confirmation = "Copy C:\\SCR\\A.ANS C:\\OUT.ANS"
    checks.true(confirmation in lines, f"no confirmation line\n{after.show()}")
    row = lines.index(confirmation)
    checks.equal(lines[row - 1:row + 5],
                 ["", confirmation, "", lines[row + 2], "", t.KEY_PROMPT.decode()],
                 "rows from the one above the confirmation to the key prompt")
    checks.true(REPORT.fullmatch(lines[row + 2].encode()),
                f"row {row + 2} holds no report\n{after.show()}")
    checks.equal(result.files.get("OUT.ANS"), ONE_SCREEN["SCR/A.ANS"], "OUT.ANS")
