"""The job: listing, pick and copy, the length limits of both commands, listings of every shape."""

import re

import checks
import dosbox_rig
import probe_log
import program_texts as t
from batch import (FOUR_SCREENS, ONE_SCREEN, fresh, nested_folder, quorbel, status,
                   until_copied)
from registry import case, table

PROBE = "set COMSPEC=C:\\PROBE.COM"


@case("job.copies_one_of_the_screens")
def check_copy():
    result = dosbox_rig.run(dosbox_rig.Scenario(batch=until_copied([
        *fresh("C:\\OUT.ANS"), quorbel("C:\\SCR C:\\OUT.ANS", redirect="OUT.TXT"),
        status("RUN")]), files=FOUR_SCREENS))
    checks.status(result, "RUN", 0)
    checks.no_listing_left(result)
    got = result.files["OUT.TXT"]
    picked = re.fullmatch(rb".*Copy C:\\SCR\\([A-Z.]+) C:\\OUT.ANS\r\n", got, re.S)
    checks.true(picked, f"no confirmation line in {got!r}")
    name = picked.group(1)
    checks.true(f"SCR/{name.decode()}" in FOUR_SCREENS, f"{name!r} is none of the screens")
    checks.output(result, "OUT.TXT", t.job_road(b"C:\\SCR", name, b"C:\\OUT.ANS"))
    checks.equal(result.files.get("OUT.ANS"), FOUR_SCREENS[f"SCR/{name.decode()}"],
                 "the copy of the confirmed screen")


NOTHING_TO_COPY = {
    "empty_directory": dict(source="C:\\EMPTY", dirs=["EMPTY"]),
    "missing_directory": dict(source="C:\\NOSUCH", dirs=[]),
}


@table("job.nothing_copied", NOTHING_TO_COPY)
def check_nothing_to_copy(source, dirs):
    result = dosbox_rig.run(dosbox_rig.Scenario(
        batch=[PROBE, quorbel(f"{source} OUT.ANS", redirect="OUT.TXT"), status("RUN")],
        dirs=dirs))
    checks.output(result, "OUT.TXT", t.BANNER_LINES)
    checks.status(result, "RUN", 0)
    checks.no_listing_left(result)
    checks.true("OUT.ANS" not in result.files, "OUT.ANS was made")
    checks.equal([r.tail_text for r in probe_log.records_of(result)],
                 [f"/C DIR {source}\\*.* /b>random".encode()], "commands run")


@case("job.listing_file_never_made")
def check_no_listing():
    """An interpreter that runs no command leaves no RANDOM to open: a silent end."""
    result = dosbox_rig.run(dosbox_rig.Scenario(batch=[
        PROBE, "set PROBEDO=X", quorbel("C:\\SCR OUT.ANS", redirect="OUT.TXT"), status("RUN")],
        files=ONE_SCREEN))
    checks.output(result, "OUT.TXT", t.BANNER_LINES)
    checks.status(result, "RUN", 0)
    checks.equal([r.tail_text for r in probe_log.records_of(result)],
                 [b"/C DIR C:\\SCR\\*.* /b>random"], "commands run")


LISTING_LIMITS = {
    "listing_command_of_124_bytes_runs": dict(length=106, runs=True),
    "listing_command_of_125_bytes_is_not_run": dict(length=107, runs=False),
}


@table("job.limit", LISTING_LIMITS)
def check_listing_limit(length, runs):
    source = nested_folder(length)
    result = dosbox_rig.run(dosbox_rig.Scenario(
        batch=[PROBE, quorbel(f"{source} OUT.ANS", redirect="OUT.TXT"), status("RUN")]))
    checks.status(result, "RUN", 0)
    checks.no_listing_left(result)
    command = f"DIR {source}\\*.* /b>random".encode()
    tails = [r.tail for r in probe_log.records_of(result)]
    if runs:
        checks.equal(len(command), 124, "length of the listing command")
        # A PSP holds 128 bytes of tail: the count and 127 bytes; the CR falls outside.
        checks.equal(tails[:1], [bytes([127]) + b"/C " + command],
                     "command tail given to the interpreter")
    else:
        checks.equal(tails, [], "command tails given to the interpreter")
        checks.output(result, "OUT.TXT", t.BANNER_LINES)


def run_listing(listing: bytes, output: str = "OUT.ANS", runs: int = 4):
    """RUNS jobs on C:\\SCR whose listing is LISTING (the probe writes it in place of DIR)."""
    batch = [PROBE, "set PROBEDO=L"]
    for run in range(runs):
        batch += ["WAIT", quorbel(f"C:\\SCR {output}", redirect=f"OUT{run}.TXT"),
                  status(f"RUN{run}"), f"ren C:\\PROBE.LOG SPLIT{run}.LOG"]
    return dosbox_rig.run(dosbox_rig.Scenario(
        batch=batch, files={**ONE_SCREEN, "LISTING.DAT": listing}))


def check_runs(result, names, output=b"OUT.ANS", runs=4):
    """Each run copied one of NAMES (bytes as they reach the copy command) or nothing; some run
    copied if NAMES is not empty. Returns the copy commands seen."""
    copies = []
    for run in range(runs):
        checks.status(result, f"RUN{run}", 0)
        records = probe_log.parse(result.files.get(f"SPLIT{run}.LOG", b""))
        tails = [r.tail_text for r in records]
        checks.true(tails and tails[0] == b"/C DIR C:\\SCR\\*.* /b>random",
                    f"run {run}: the listing command is not first in {tails}")
        got = result.files[f"OUT{run}.TXT"]
        if len(tails) == 1:
            checks.equal(got, t.BANNER_LINES, f"run {run} that copied nothing: its output")
            continue
        checks.equal(len(tails), 2, f"run {run}: number of commands")
        name = tails[1][len(b"/C copy C:\\SCR\\"):-len(b" " + output)]
        checks.equal(tails[1], b"/C copy C:\\SCR\\" + name + b" " + output, f"run {run}: copy")
        checks.true(name in names, f"run {run} copied {name!r}, none of {names}")
        shown = t.confirmation(b"C:\\SCR", name, output).replace(b"\n", b"\r\n")
        checks.true(got.startswith(t.BANNER_LINES) and got.endswith(t.line() + t.line(shown)),
                    f"run {run}: output {got!r} does not end with the confirmation {shown!r}")
        copies.append(tails[1])
    checks.no_listing_left(result)
    checks.equal(bool(copies), bool(names), f"some run copied (commands: {copies})")
    return copies


LISTINGS = {
    "end_of_file_mark_ends_the_content": dict(
        listing=b"A.ANS\r\n" * 8 + b"\x1aB.ANS\r\nB.ANS\r\n", names={b"A.ANS"}),
    "nul_bytes_vanish": dict(listing=b"A\0.A\0NS\r\n" * 8, names={b"A.ANS"}),
    "last_line_without_line_end_is_read": dict(
        listing=b"A.ANS\r\n" * 7 + b"B.ANS", names={b"A.ANS", b"B.ANS"}),
    "blanks_around_the_name_stay": dict(listing=b"  A.ANS \r\n" * 8, names={b"  A.ANS "}),
    "line_feed_alone_stays_in_the_line": dict(listing=b"A.ANS\nX\r\n" * 8,
                                              names={b"A.ANS\nX"}),
    "only_an_end_of_file_mark": dict(listing=b"\x1a", names=set()),
    "empty_listing": dict(listing=b"", names=set()),
}


@table("job.listing", LISTINGS)
def check_listing(listing, names):
    check_runs(run_listing(listing), names)


COPY_LIMITS = {
    # The copy command is 7 bytes longer than the source, the picked name and the output name.
    "copy_command_of_124_bytes_runs": dict(name_length=117 - 6 - 7, runs=True),
    "copy_command_of_125_bytes_is_not_run": dict(name_length=118 - 6 - 7, runs=False),
}


@table("job.limit", COPY_LIMITS)
def check_copy_limit(name_length, runs):
    name = b"N" * (name_length - 4) + b".ANS"
    copies = check_runs(run_listing((name + b"\r\n") * 8),
                        {name} if runs else set())
    for tail in copies:
        checks.equal(len(tail) - 3, 124, "length of the copy command")
