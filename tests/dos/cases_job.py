"""The job: listing, pick and copy, the length limits of both commands, listings of every shape.
A job whose listing has names copies on every run; CLOCK fixes the time it is seeded from, so
that each run's pick is known beforehand. The probe stands for the interpreter, named by WITHENV
for the program alone."""

from itertools import islice

import checks
import interpreters
import rig
import probe_log
import program_texts as t
from batch import FOUR_SCREENS, ONE_SCREEN, clocked, dump, nested_folder, status, with_comspec
from random_model import drawn_line, draws, time_drawing, time_where
from registry import case, table
from scenario import programs

PROBE = "C:\\PROBE.COM"


def probed(line: str) -> str:
    """LINE, which starts a program on C:\\ by its name (QUORBEL, CLOCK), started by WITHENV
    with COMSPEC naming the probe."""
    program, _, rest = line.partition(" ")
    return f"WITHENV COMSPEC={PROBE} C:\\{program}.COM {rest}"


@case("job.copies_the_screen_the_clock_draws", needs="listing")
def check_copy():
    """Four runs on DOSBox's own listing of four screens, each at a time that draws another
    line of it: each copies that screen and confirms it."""
    times = [time_drawing(line, 4) for line in range(1, 5)]
    batch = ["DIR C:\\SCR\\*.* /b > C:\\LISTED.TXT"]
    for run, time in enumerate(times):
        batch += [clocked(time, f"C:\\SCR C:\\OUT{run}.ANS", redirect=f"OUT{run}.TXT"),
                  status(f"RUN{run}")]
    result = rig.run(rig.Scenario(batch=batch, files=FOUR_SCREENS))
    listed = result.files["LISTED.TXT"].split(b"\r\n")[:-1]
    checks.equal(sorted(listed), sorted(n[4:].encode() for n in FOUR_SCREENS), "DIR's listing")
    checks.no_listing_left(result)
    for run, time in enumerate(times):
        name = listed[drawn_line(time, 4) - 1]
        checks.status(result, f"RUN{run}", 0)
        checks.output(result, f"OUT{run}.TXT",
                      t.job_road(b"C:\\SCR", name, f"C:\\OUT{run}.ANS".encode()))
        checks.equal(result.files.get(f"OUT{run}.ANS"), FOUR_SCREENS[f"SCR/{name.decode()}"],
                     f"run {run} at {time}: the copy of {name!r}")


NOTHING_TO_COPY = {
    "empty_directory": dict(source="C:\\EMPTY", dirs=["EMPTY"]),
    "missing_directory": dict(source="C:\\NOSUCH", dirs=[]),
}


@table("job.nothing_copied", NOTHING_TO_COPY, needs="listing")
def check_nothing_to_copy(source, dirs):
    """No name to copy: the run did not do what it was asked, status 1. SvarCOM's DIR lists
    its error text for a missing folder: that line is the name copied, by a command of more
    words than COPY takes, and the run, which ran its copy, ends with 0."""
    result = rig.run(rig.Scenario(
        batch=[with_comspec(PROBE, f"{source} OUT.ANS", redirect="OUT.TXT"), status("RUN")],
        dirs=dirs))
    listed = b"" if dirs else interpreters.missing_folder_listing()
    commands = [f"DIR {source}\\*.* /b>random".encode()]
    output = t.BANNER_LINES + interpreters.command_output(b"")
    if listed:
        name = listed[:-2]
        commands.append(b"copy " + source.encode() + b"\\" + name + b" OUT.ANS")
        words = commands[1].split(b" ")[1:]
        refused, _ = interpreters.copy_of_many_words(words[0], words[1:])
        output += (interpreters.command_output(refused) + t.line()
                   + t.line(t.confirmation(source.encode(), name, b"OUT.ANS")))
    checks.output(result, "OUT.TXT", output)
    checks.status(result, "RUN", 0 if listed else 1)
    checks.no_listing_left(result)
    checks.true("OUT.ANS" not in result.files, "OUT.ANS was made")
    checks.equal([r.tail_text for r in probe_log.records_of(result)],
                 [b"/C " + command for command in commands], "commands run")


@case("job.interpreter_without_a_bare_listing", needs="no_listing")
def check_no_bare_listing():
    """An interpreter whose DIR knows no /B says so on the screen, whatever the redirection, and
    leaves "random" empty: nothing is picked or copied, the empty "random" is deleted, no other
    file is made, and the run ends with 1, as on the console so redirected."""
    result = rig.run(rig.Scenario(batch=[
        with_comspec(PROBE, "C:\\SCR C:\\OUT.ANS", redirect="OUT.TXT"), status("FILE"),
        "ren C:\\PROBE.LOG FILE.LOG", "cls", dump("BEFORE"),
        with_comspec(PROBE, "C:\\SCR C:\\OUT.ANS"), status("CONSOLE"), dump("AFTER")],
        files=FOUR_SCREENS))
    listing = [b"/C DIR C:\\SCR\\*.* /b>random"]
    checks.equal([r.tail_text for r in probe_log.parse(result.files.pop("FILE.LOG", b""))],
                 listing, "commands run, redirected")
    checks.equal([r.tail_text for r in probe_log.parse(result.files.pop("PROBE.LOG", b""))],
                 listing, "commands run on the console")
    checks.equal((result.statuses["FILE"], result.statuses["CONSOLE"]), (1, 1),
                 "statuses redirected and on the console")
    checks.output(result, "OUT.TXT", t.BANNER_LINES + interpreters.command_output(b""))
    made = {name for name in result.files if name not in programs_and_batches()} - set(
        name.upper() for name in FOUR_SCREENS)
    checks.equal(made, {"OUT.TXT"}, "files left beside the programs and the screens")
    checks.rows(result.screens["AFTER"], {1: (t.BANNER.decode(), t.BANNER_COLOUR),
                                          3: rig.interpreter().bare_listing_refused})
    checks.cursor(result.screens["AFTER"], (4, 0), result.screens["BEFORE"].cursor_shape)


def programs_and_batches() -> set:
    return {path.name.upper() for path in programs()} | {"RUN.BAT", "ST.BAT"}


@case("job.listing_file_never_made")
def check_no_listing():
    """An interpreter that runs no command leaves no RANDOM to open: a silent end, status 1."""
    result = rig.run(rig.Scenario(batch=[
        "set PROBEDO=X", with_comspec(PROBE, "C:\\SCR OUT.ANS", redirect="OUT.TXT"),
        status("RUN")], files=ONE_SCREEN))
    checks.output(result, "OUT.TXT", t.BANNER_LINES)
    checks.status(result, "RUN", 1)
    checks.equal([r.tail_text for r in probe_log.records_of(result)],
                 [b"/C DIR C:\\SCR\\*.* /b>random"], "commands run")


LISTING_LIMITS = {
    "listing_command_of_123_bytes_runs": dict(length=105, runs=True),
    "listing_command_of_124_bytes_is_not_run": dict(length=106, runs=False),
}


@table("job.limit", LISTING_LIMITS)
def check_listing_limit(length, runs):
    """Either way nothing is copied (the folder does not exist): status 1. TAILRUN hands the
    program its tail, which with WITHENV's words before it would not fit in one batch line's."""
    source = nested_folder(length)
    result = rig.run(rig.Scenario(
        batch=[f"WITHENV COMSPEC={PROBE} C:\\TAILRUN.COM C:\\TAIL.DAT C:\\QUORBEL.COM>OUT.TXT",
               status("RUN")], files={"TAIL.DAT": f" {source} OUT.ANS".encode()}))
    checks.status(result, "RUN", 1)
    checks.no_listing_left(result)
    command = f"DIR {source}\\*.* /b>random".encode()
    tails = [r.tail for r in probe_log.records_of(result)]
    if runs:
        checks.equal(len(command), 123, "length of the listing command")
        # A PSP holds 128 bytes of tail: the count, 126 bytes and the CR.
        checks.equal(tails[:1], [bytes([126]) + b"/C " + command + b"\r"],
                     "command tail given to the interpreter")
    else:
        checks.equal(tails, [], "command tails given to the interpreter")
        checks.output(result, "OUT.TXT", t.BANNER_LINES)


def times_drawing(picks, lines: list) -> list:
    """A time for each line number of PICKS; one time when the listing has no lines."""
    return [time_drawing(pick, len(lines)) for pick in picks] if lines else [(10, 0, 0, 0)]


def run_listing(listing: bytes, times: list, output: str = "OUT.ANS"):
    """One job on C:\\SCR for each of TIMES whose listing is LISTING: the probe writes it in
    place of DIR and records the copy command without running it."""
    batch = ["set PROBEDO=LN"]
    for run, time in enumerate(times):
        batch += [probed(clocked(time, f"C:\\SCR {output}", redirect=f"OUT{run}.TXT")),
                  status(f"RUN{run}"), f"ren C:\\PROBE.LOG SPLIT{run}.LOG"]
    return rig.run(rig.Scenario(
        batch=batch, files={**ONE_SCREEN, "LISTING.DAT": listing}))


def check_runs(result, lines: list, times: list, output=b"OUT.ANS", source=b"C:\\SCR",
               copy_runs=True) -> list:
    """Run N, seeded at TIMES[N], picked the line of LINES (the listing as it must be read) that
    its time draws: a name is copied and confirmed, status 0; an empty line, or no line, ends
    after the listing with status 1. So does a copy command too long to run (not COPY_RUNS).
    Returns the copy commands seen."""
    copies = []
    listing = b"/C DIR " + source + b"\\*.* /b>random"
    for run, time in enumerate(times):
        picked = lines[drawn_line(time, len(lines)) - 1] if lines else b""
        what = f"run {run} at {time}, which picks {picked!r}"
        tails = [r.tail_text for r in probe_log.parse(result.files.get(f"SPLIT{run}.LOG", b""))]
        got = result.files.get(f"OUT{run}.TXT")
        if not picked or not copy_runs:
            checks.status(result, f"RUN{run}", 1)
            checks.equal(tails, [listing], f"{what}: commands")
            checks.equal(got, t.BANNER_LINES, f"{what}: its output")
            continue
        checks.status(result, f"RUN{run}", 0)
        command = b"copy " + source + b"\\" + picked + b" " + output
        checks.equal(tails, [listing, b"/C " + command], f"{what}: commands")
        checks.equal(got, t.BANNER_LINES + t.line() + t.line(
            t.plain(t.confirmation(source, picked, output))), f"{what}: its output")
        copies.append(command)
    checks.no_listing_left(result)
    return copies


LISTINGS = {
    "end_of_file_mark_ends_the_content": dict(
        listing=b"A.ANS\r\n" * 8 + b"\x1aB.ANS\r\nB.ANS\r\n", lines=[b"A.ANS"] * 8),
    "nul_bytes_vanish": dict(listing=b"A\0.A\0NS\r\n" * 8, lines=[b"A.ANS"] * 8),
    "last_line_without_line_end_is_read": dict(
        listing=b"A.ANS\r\n" * 7 + b"B.ANS", lines=[b"A.ANS"] * 7 + [b"B.ANS"]),
    "blanks_around_the_name_stay": dict(listing=b"  A.ANS \r\n" * 8, lines=[b"  A.ANS "] * 8),
    "line_feed_alone_stays_in_the_line": dict(listing=b"A.ANS\nX\r\n" * 8,
                                              lines=[b"A.ANS\nX"] * 8),
    "only_an_end_of_file_mark": dict(listing=b"\x1a", lines=[]),
    "empty_listing": dict(listing=b"", lines=[]),
}


def check_picks(listing: bytes, lines: list, picks=None):
    """Runs on LISTING that draw the line numbers PICKS, else its first line and its last."""
    times = times_drawing(picks or sorted({1, len(lines)}), lines)
    check_runs(run_listing(listing, times), lines, times)


@table("job.listing", LISTINGS)
def check_listing(listing, lines):
    check_picks(listing, lines)


@case("job.draw_past_the_last_line_is_drawn_again")
def check_redraw():
    """Seeded where the first draw, or the first two, fall one past the last of four names:
    the job draws again, and copies the name of the first draw that names a line."""
    lines = [b"A.ANS", b"B.ANS", b"C.ANS", b"D.ANS"]
    times = [time_where(lambda time, past=past: [d == 5 for d in islice(draws(time, 4), past + 1)]
                        == [True] * past + [False]) for past in (1, 2)]
    check_runs(run_listing(b"".join(line + b"\r\n" for line in lines), times), lines, times)


COPY_LIMITS = {
    # The copy command is 7 bytes longer than the source, the picked name and the output name.
    "copy_command_of_123_bytes_runs": dict(name_length=116 - 6 - 7, runs=True),
    "copy_command_of_124_bytes_is_not_run": dict(name_length=117 - 6 - 7, runs=False),
}


@table("job.limit", COPY_LIMITS)
def check_copy_limit(name_length, runs):
    name = b"N" * (name_length - 4) + b".ANS"
    lines = [name] * 8
    times = times_drawing([8], lines)
    copies = check_runs(run_listing((name + b"\r\n") * 8, times), lines, times, copy_runs=runs)
    checks.equal([len(command) for command in copies], [123] if runs else [],
                 "lengths of the copy commands run")
