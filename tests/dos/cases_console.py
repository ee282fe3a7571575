"""The program's lines on the text screen: colours, rows, scrolling, cursor position and shape."""

import checks
import interpreters
import rig
import probe_log
import program_texts as t
from batch import ONE_SCREEN, dump, nested_folder, quorbel, status, with_comspec
from registry import case, table

BANNER = t.BANNER.decode()
USAGE = t.USAGE.decode()
CONFIRMATION = "Copy C:\\SCR\\A.ANS OUT.ANS"
FIRST = 3  # the row the commands start on, below the banner's lines


def job_rows(output: str = "OUT.ANS"):
    """The rows from FIRST that the interpreter's lines take in a job, and the row of the
    confirmation line, one empty row below them."""
    rows = interpreters.job_rows("C:\\SCR", "A.ANS", output)
    return dict(enumerate(rows, start=FIRST)), FIRST + len(rows) + 1




def run_on_screen(batch, files=ONE_SCREEN, **options):
    """Runs the batch between two screen dumps, BEFORE and AFTER."""
    run = [dump("BEFORE"), *batch, status("RUN"), dump("AFTER")]
    return rig.run(rig.Scenario(batch=run, files=files, **options))


def check_cursor_put_back(result, position):
    before, after = result.screens["BEFORE"], result.screens["AFTER"]
    checks.true(not before.cursor_start & 0x20, "the cursor is hidden before the program")
    checks.cursor(after, position, before.cursor_shape)


def job_screen() -> tuple:
    """The rows of a job on the screen, and the cursor after them."""
    copied, confirmation_row = job_rows()
    return ({1: (BANNER, t.BANNER_COLOUR), **copied,
             confirmation_row: (CONFIRMATION, t.CONFIRMATION_COLOUR)}, (confirmation_row + 1, 0))


SCREENS = {
    "no_arguments": dict(tail="", rows={1: (BANNER, t.BANNER_COLOUR)}, cursor=(3, 0),
                         exit_status=0),
    "usage": dict(tail="?", rows={1: (BANNER, t.BANNER_COLOUR), 4: (USAGE, t.USAGE_COLOUR)},
                  cursor=(6, 0), exit_status=0),
    "no_output_name": dict(tail="C:\\SCR", rows={1: (BANNER, t.BANNER_COLOUR),
                                               3: ("No Output filename", t.BANNER_COLOUR)},
                           cursor=(4, 0), exit_status=1),
    "job": dict(tail="C:\\SCR OUT.ANS", rows=None, cursor=None, exit_status=0, needs="listing"),
}


@table("console.road", SCREENS)
def check_screen(tail, rows, cursor, exit_status):
    """ROWS and CURSOR None: a job's."""
    if rows is None:
        rows, cursor = job_screen()
    result = run_on_screen([quorbel(tail)])
    checks.status(result, "RUN", exit_status)
    after = result.screens["AFTER"]
    checks.equal((after.mode, after.columns, after.rows), (3, 80, 25), "video mode, columns, rows")
    checks.rows(after, rows)
    check_cursor_put_back(result, cursor)


LONG_LINES = {
    # Exactly one row: the line end adds no empty row.
    "of_80_characters_fills_one_row": dict(length=80, rows=1),
    # Longer than a row: it goes on at column 1 of the next row.
    "of_90_characters_goes_on_on_the_next_row": dict(length=90, rows=2),
}


@table("console.line", LONG_LINES, needs="listing")
def check_long_line(length, rows):
    """The confirmation line made long by the output name, a path of folders; ROWS: the rows
    it takes, the cursor below them."""
    folder = nested_folder(length - len("Copy C:\\SCR\\A.ANS \\OUT.ANS"))
    output = folder + "\\OUT.ANS"
    line = f"Copy C:\\SCR\\A.ANS {output}"
    checks.equal(len(line), length, "length of the confirmation line")
    result = run_on_screen([quorbel(f"C:\\SCR {output}")], dirs=[folder[3:].replace("\\", "/")])
    checks.status(result, "RUN", 0)
    checks.equal(result.files.get(output[3:].replace("\\", "/")), ONE_SCREEN["SCR/A.ANS"],
                 "the copy")
    copied, confirmation_row = job_rows(output)
    expected = {1: (BANNER, t.BANNER_COLOUR), **copied}
    for row, start in enumerate(range(0, length, 80), start=confirmation_row):
        expected[row] = (line[start:start + 80], t.CONFIRMATION_COLOUR)
    checks.rows(result.screens["AFTER"], expected)
    check_cursor_put_back(result, (confirmation_row + rows, 0))


@case("console.interpreter_leaving_the_last_row", needs="listing")
def check_interpreter_on_last_row():
    """The interpreter's last line ends on the last row; the text area scrolls before the
    empty line."""
    fill = [f"echo R{row:02}" for row in range(20)]
    result = run_on_screen([*fill, quorbel("C:\\SCR OUT.ANS")])
    checks.status(result, "RUN", 0)
    # DOS scrolls the whole screen at each line end on the last row; the program then finds
    # its cursor there and scrolls the text area (rows 0 to 23) three times. Either way the
    # lines move up together: rows 0 to 22 show the last 23 lines, the last row is blank.
    lines = [(f"R{row:02}", None) for row in range(20)]
    lines += [("", None), (BANNER, t.BANNER_COLOUR), ("", None)]
    lines += [(text, None) for text in job_rows()[0].values()]
    lines += [("", None), (CONFIRMATION, t.CONFIRMATION_COLOUR)]
    checks.true(len(lines) > 24, "the interpreter's lines reach the last row")
    checks.rows(result.screens["AFTER"], dict(enumerate(lines[-23:])))
    check_cursor_put_back(result, (23, 0))


@case("console.output_from_the_last_row_scrolls_and_keeps_it")
def check_last_row():
    fill = [f"echo R{row:02}" for row in range(24)]
    result = run_on_screen(["cls", *fill, "CURSOR 24 0 6 7 LASTROW", quorbel("?")])
    checks.status(result, "RUN", 0)
    after = result.screens["AFTER"]
    # The text area (rows 0 to 23) scrolls once before the first line and once for each of
    # the six line ends; the last row keeps its text and colour.
    expected = {row: f"R{row + 7:02}" for row in range(17)}
    expected.update({18: (BANNER, t.BANNER_COLOUR), 21: (USAGE, t.USAGE_COLOUR),
                     24: ("LASTROW", 0x1F)})
    checks.rows(after, expected)
    checks.equal(set(after.attributes(23)), {t.USAGE_COLOUR},
                 "attributes of the row scrolled in last, blank in the colour then set")
    checks.cursor(after, (23, 0), (6, 7))


@case("console.null_device_is_no_console")
def check_null_device():
    """The null device is a character device but no console: the lines go there, not onto
    the screen."""
    result = run_on_screen([quorbel("?", redirect="NUL")])
    checks.status(result, "RUN", 0)
    checks.rows(result.screens["AFTER"], {})
    checks.cursor(result.screens["AFTER"], (0, 0), result.screens["BEFORE"].cursor_shape)


SHAPES = {
    "no_arguments": dict(tail="", cursor=(3, 0)),
    "job": dict(tail="C:\\SCR OUT.ANS", cursor=None, needs="listing"),  # None: below the job
    # Nothing is written on the screen, but each command was shown a cursor of its own.
    "job_redirected": dict(tail="C:\\SCR OUT.ANS", redirect="OUT.TXT", cursor=(0, 0),
                           needs="listing"),
}


@table("console.cursor_shape_put_back", SHAPES)
def check_shape(tail, cursor, redirect=None):
    cursor = cursor or job_screen()[1]
    result = run_on_screen(["CURSOR 0 0 0 7", quorbel(tail, redirect)])
    checks.status(result, "RUN", 0)
    checks.cursor(result.screens["AFTER"], cursor, (0, 7))


# QEMU's display is a VGA: the other adapters are DOSBox's machines alone.
MACHINES = {
    "cga": dict(machine="cga", mode=3, shape=(7, 7), needs="machine"),
    "ega": dict(machine="ega", mode=3, shape=(7, 7), needs="machine"),
    "vga": dict(machine="vgaonly", mode=3, shape=(7, 7)),
    "hercules_monochrome": dict(machine="hercules", mode=7, shape=(12, 12), needs="machine"),
}


@table("console.machine", MACHINES, needs="listing")
def check_machine(machine, mode, shape):
    """The job on other display adapters: colours, rows, and the cursor a command is given."""
    result = run_on_screen([with_comspec("C:\\PROBE.COM", "C:\\SCR OUT.ANS")],
                           machine=machine)
    checks.status(result, "RUN", 0)
    after = result.screens["AFTER"]
    checks.equal((after.mode, after.columns, after.rows), (mode, 80, 25),
                 "video mode, columns, rows")
    rows, cursor = job_screen()
    checks.rows(after, rows)
    check_cursor_put_back(result, cursor)
    # The copy command starts below what the listing command left on the screen.
    listing = len(interpreters.screen_rows(interpreters.command_output(b"")))
    records = probe_log.records_of(result)
    checks.equal([(r.cursor, r.cursor_shape) for r in records],
                 [((FIRST, 0), shape), ((FIRST + listing, 0), shape)],
                 "cursor position and shape while the listing and the copy command run")
