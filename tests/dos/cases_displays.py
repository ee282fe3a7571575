"""Every display DOSBox offers: the banner's colour, the wrap of a long line, the scroll of the
text area over a kept last row, and the cursor's shape during commands and after the program."""

import checks
import interpreters
import rig
import probe_log
import program_texts as t
from batch import ONE_SCREEN, nested_folder, status
from registry import table

BANNER = t.BANNER.decode()
SHAPE = (2, 5)  # the user's cursor shape, which the program must give back
LAST_ROW = "LASTROW"
# The output name ends in a redirection for the interpreter, so that COPY prints nothing and
# the whole screen, last row included, stays the program's to scroll.
FOLDER = nested_folder(90 - len("Copy C:\\SCR\\A.ANS \\OUT.ANS >NUL"))
OUTPUT = FOLDER + "\\OUT.ANS >NUL"
CONFIRMATION = f"Copy C:\\SCR\\A.ANS {OUTPUT}"

# QEMU's display is a VGA: the other adapters are DOSBox's machines alone.
DISPLAYS = {
    "hercules_mode_7": dict(machine="hercules", mode=7, rows=25, normal=(12, 12), needs="machine"),
    "cga": dict(machine="cga", mode=3, rows=25, normal=(7, 7), needs="machine"),
    "ega": dict(machine="ega", mode=3, rows=25, normal=(7, 7), needs="machine"),
    "vga": dict(machine="vgaonly", mode=3, rows=25, normal=(7, 7)),
    "vga_50_rows": dict(machine="vgaonly", mode=3, rows=50, normal=(7, 7), font8=True),
    # DOSBox's EGA BIOS answers 25 rows to int 10h 1130h even with 43 on screen, and the
    # program takes the rows from that answer: its last row is row 25, rows 26 to 43 are
    # not its own and keep what they show.
    "ega_43_rows": dict(machine="ega", mode=3, rows=43, normal=(7, 7), font8=True,
                        program_rows=25, needs="machine"),
}


@table("displays", DISPLAYS, needs="listing")
def check_display(machine, mode, rows, normal, font8=False, program_rows=None):
    """From a full screen with the cursor on the last row, the job prints the banner, runs its
    two commands (through the probe) and prints a 90-byte confirmation line."""
    program_rows = program_rows or rows
    fill = [f"echo R{row:02}" for row in range(rows - 1)]
    result = rig.run(rig.Scenario(
        batch=[*(["TEXTMODE 3 8"] if font8 else []), *fill,
               f"CURSOR {program_rows - 1} 0 {SHAPE[0]} {SHAPE[1]} {LAST_ROW}",
               "SCRDUMP C:\\BEFORE.SCR B",
               "WITHENV COMSPEC=C:\\PROBE.COM C:\\TAILRUN.COM C:\\TAIL.DAT C:\\QUORBEL.COM",
               status("RUN"), "SCRDUMP C:\\AFTER.SCR B"],
        files={**ONE_SCREEN, "TAIL.DAT": f"C:\\SCR {OUTPUT}".encode()},
        dirs=[FOLDER[3:].replace("\\", "/")], machine=machine))
    checks.status(result, "RUN", 0)
    checks.no_listing_left(result)
    checks.equal(result.files.get(FOLDER[3:].replace("\\", "/") + "/OUT.ANS"),
                 ONE_SCREEN["SCR/A.ANS"], "the copy")
    before, after = result.screens["BEFORE"], result.screens["AFTER"]
    for screen in (before, after):
        checks.equal((screen.mode, screen.columns, screen.rows, screen.segment),
                     (mode, 80, rows, 0xB000 if mode == 7 else 0xB800),
                     "video mode, columns, rows and video segment")
    checks.equal(before.cursor_shape, SHAPE, "cursor shape before the program")

    # Bottom row B of the text area: it scrolls once before the first line (the cursor
    # stands on the last row), at each of four line ends, at the wrap and at the last end;
    # and once for each row the interpreter writes itself (COPY's report goes to NUL), as the
    # program takes the cursor back from the last row after a command.
    bottom = program_rows - 2
    commands = len(interpreters.screen_rows(interpreters.command_output(b"")
                                            + interpreters.command_output(b"")))
    expected = {row: f"R{row + 7 + commands:02}" for row in range(bottom - 6 - commands)}
    expected.update({bottom - 5 - commands: (BANNER, t.BANNER_COLOUR),
                     bottom - 2: (CONFIRMATION[:80], t.CONFIRMATION_COLOUR),
                     bottom - 1: (CONFIRMATION[80:], t.CONFIRMATION_COLOUR),
                     program_rows - 1: (LAST_ROW, 0x1F)})
    expected.update({row: f"R{row:02}" for row in range(program_rows, rows - 1)})
    checks.rows(after, expected)
    # Rows scrolled in are blank in the colour of their time: 13 before the confirmation
    # line, 10 from it on.
    for row, colour in ((bottom - 3, t.BANNER_COLOUR), (bottom, t.CONFIRMATION_COLOUR)):
        checks.equal(set(after.attributes(row)), {colour}, f"attributes of row {row}")
    checks.equal(set(after.attributes(bottom - 1)[len(CONFIRMATION) - 80:]),
                 {t.CONFIRMATION_COLOUR}, "attributes after the wrapped part")
    checks.cursor(after, (bottom, 0), SHAPE)

    # While each command runs the cursor shows at the console's cursor, a one-line underline.
    records = probe_log.records_of(result)
    checks.equal([(r.video_mode, r.cursor, r.cursor_shape) for r in records],
                 [(mode, (bottom, 0), normal)] * 2,
                 "video mode, cursor and its shape while the listing and the copy command run")
    checks.equal([r.tail_text for r in records],
                 [b"/C DIR C:\\SCR\\*.* /b>random",
                  f"/C copy C:\\SCR\\A.ANS {OUTPUT}".encode()], "commands run")
