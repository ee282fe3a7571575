"""The display a command leaves in another mode, set up again in the console's own mode and row
count; and the cursor a command is given in mode 7, after the height of the character cell."""

import checks
import interpreters
import rig
import probe_log
import program_texts as t
from batch import ONE_SCREEN, status, with_comspec
from registry import table

CONFIRMATION = "Copy C:\\SCR\\A.ANS OUT.ANS"


def confirmation_row() -> int:
    """Below the interpreter's rows of the job, from row 3, and the empty row after them."""
    return 3 + len(interpreters.job_rows("C:\\SCR", "A.ANS", "OUT.ANS")) + 1


def listing_rows() -> int:
    """The rows the listing command leaves: where the copy command finds the cursor."""
    return len(interpreters.screen_rows(interpreters.command_output(b"")))


def job_from(setup: str, actions: str, machine: str):
    """The job through the probe, on a display that SETUP (a TEXTMODE line, which clears the
    screen) made, with the probe doing ACTIONS after each command; the screen is dumped with
    its rows from the BIOS data, which DOSBox's EGA keeps right where 1130h does not."""
    run = [setup, "SCRDUMP C:\\BEFORE.SCR B", with_comspec("C:\\PROBE.COM", "C:\\SCR OUT.ANS"),
           status("RUN"), "SCRDUMP C:\\AFTER.SCR B"]
    return rig.run(rig.Scenario(batch=[f"set PROBEDO={actions}", *run], files=ONE_SCREEN,
                                machine=machine))


# QEMU's display is a VGA whose BIOS sets every text mode in 400 lines, whatever 1201h chose:
# 350-line rows and the other adapters are DOSBox's machines alone.
LAYOUTS = {
    "vga_25_rows": dict(machine="vgaonly", setup="TEXTMODE 3", layout=(3, 80, 25)),
    # The 8x14 font in 400 lines: the 8x8 font would give 50.
    "vga_28_rows": dict(machine="vgaonly", setup="TEXTMODE 3 14", layout=(3, 80, 28)),
    "vga_50_rows": dict(machine="vgaonly", setup="TEXTMODE 3 8", layout=(3, 80, 50)),
    # The command leaves 350 lines chosen, which the VGA keeps for the next mode set: 25 rows come
    # back in 400 lines after mode 1 (in 350 they would have 14-line cells), and 28 and 50 rows
    # after mode 3 in 350 lines need 400 lines again (in 350 the 8x8 font gives 43).
    "vga_25_rows_after_350_lines": dict(machine="vgaonly", setup="TEXTMODE 3", layout=(3, 80, 25),
                                        actions="MA"),
    "vga_28_rows_after_350_lines": dict(machine="vgaonly", setup="TEXTMODE 3 14",
                                        layout=(3, 80, 28), actions="M"),
    "vga_50_rows_after_350_lines": dict(machine="vgaonly", setup="TEXTMODE 3 8",
                                        layout=(3, 80, 50), actions="M"),
    # The 8x8 font in 350 lines; the command leaves 400 lines chosen for the next mode set,
    # which with that font would give 50 rows.
    "vga_43_rows": dict(machine="vgaonly", setup="TEXTMODE 3 8 350", layout=(3, 80, 43),
                        actions="SA", needs="machine"),
    "ega_25_rows": dict(machine="ega", setup="TEXTMODE 3", layout=(3, 80, 25),
                        needs="machine"),
    # DOSBox's EGA answers 1130h with 25 rows whatever the font, and the program keeps the rows
    # that answer gives: its display is the 25-row one, and that is the one it sets up again.
    "ega_43_rows_taken_as_the_25_its_bios_answers": dict(machine="ega", setup="TEXTMODE 3 8",
                                                         layout=(3, 80, 25), start_rows=43,
                                                         needs="machine"),
    # A Hercules card has mode 7 alone; the command there claims another adapter in the
    # equipment byte, which the program writes back before it sets its mode up again.
    "hercules": dict(machine="hercules", setup="TEXTMODE 7", layout=(7, 80, 25), actions="E",
                     needs="machine"),
}


@table("display_restore.after_a_mode_change", LAYOUTS, needs="listing")
def check_restore(machine, setup, layout, start_rows=None, actions="A"):
    """After each command the probe sets video mode 1 (or claims another adapter): the program sets
    its own mode and rows up again, clears the screen and goes on at the top."""
    result = job_from(setup, actions, machine)
    checks.status(result, "RUN", 0)
    before, after = result.screens["BEFORE"], result.screens["AFTER"]
    mode, columns, rows = layout
    checks.equal((before.mode, before.columns, before.rows), (mode, columns, start_rows or rows),
                 "video mode, columns and rows the program started in")
    checks.equal((after.mode, after.columns, after.rows, after.page, after.equipment),
                 (*layout, 0, before.equipment),
                 "video mode, columns, rows, page and equipment byte after the program")
    if not start_rows:  # the same layout set up again: the same scan lines a row
        checks.equal(after.character_height, before.character_height,
                     "scan lines a row after the program")
    checks.rows(after, {1: (CONFIRMATION, t.CONFIRMATION_COLOUR)})
    checks.cursor(after, (2, 0), before.cursor_shape)
    # The listing command started from the banner's rows, the copy from the cleared screen.
    checks.equal([r.cursor for r in probe_log.records_of(result)], [(3, 0), (0, 0)],
                 "cursor handed to the listing and the copy command")
    checks.equal(result.files.get("OUT.ANS"), ONE_SCREEN["SCR/A.ANS"], "OUT.ANS")


MODE_7_CURSORS = {
    # 8-line cells: the underline on line 7; line 12 would lie below the cell.
    "vga_50_rows": dict(machine="vgaonly", setup="TEXTMODE 7 8", rows=50, shape=(7, 7)),
    "vga_25_rows": dict(machine="vgaonly", setup="TEXTMODE 7", rows=25, shape=(12, 12)),
    "hercules_25_rows": dict(machine="hercules", setup="TEXTMODE 7", rows=25, shape=(12, 12),
                             needs="machine"),
}


@table("display_restore.command_cursor_in_mode_7", MODE_7_CURSORS, needs="listing")
def check_mode_7_cursor(machine, setup, rows, shape):
    """While each command runs the cursor is a one-line underline at the console's cursor, on
    the last line that the monochrome cell's height allows."""
    result = job_from(setup, "", machine)
    checks.status(result, "RUN", 0)
    before, after = result.screens["BEFORE"], result.screens["AFTER"]
    checks.equal((before.mode, before.rows), (7, rows), "video mode and rows")
    checks.equal((after.mode, after.rows), (7, rows), "video mode and rows after the program")
    records = probe_log.records_of(result)
    checks.equal([(r.video_mode, r.cursor, r.cursor_shape) for r in records],
                 [(7, (3, 0), shape), (7, (3 + listing_rows(), 0), shape)],
                 "video mode, cursor and its shape while the listing and the copy command run")
    checks.cursor(after, (confirmation_row() + 1, 0), before.cursor_shape)
