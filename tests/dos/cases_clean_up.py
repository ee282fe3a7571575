"""The clean-up and the name "random": a file goes, a directory stays, the usage road keeps it;
a deletion that DOS refuses once is caught, a second refusal is reported."""

import re

import checks
import rig
import program_texts as t
from batch import ONE_SCREEN, quorbel, status
from registry import table

KEPT = b"not a listing\r\n"

CLEAN_UPS = {
    "file_deleted_with_no_arguments": dict(tail="", kind="file", kept=False, exit_status=0),
    # "No Output filename": the run did not do what it was asked.
    "file_deleted_without_output_name": dict(tail="C:\\SCR", kind="file", kept=False,
                                             exit_status=1),
    "file_kept_on_the_usage_road": dict(tail="?", kind="file", kept=True, exit_status=0),
    "directory_left_alone": dict(tail="", kind="directory", kept=True, exit_status=0),
}


@table("clean_up.random", CLEAN_UPS)
def check_clean_up(tail, kind, kept, exit_status):
    scenario = rig.Scenario(batch=[quorbel(tail, redirect="OUT.TXT"), status("RUN")])
    if kind == "file":
        scenario.files["RANDOM"] = KEPT
    else:
        scenario.files["RANDOM/INSIDE.TXT"] = KEPT
    result = rig.run(scenario)
    checks.status(result, "RUN", exit_status)
    if kind == "file":
        checks.equal(result.files.get("RANDOM"), KEPT if kept else None, "the file RANDOM")
    else:
        checks.true("RANDOM" in result.dirs, "the directory RANDOM is gone")
        checks.equal(result.files.get("RANDOM/INSIDE.TXT"), KEPT, "the file in RANDOM")


REPORTED = re.compile(rb"\r\n(.*) in line No line number in module QUORBEL  at address "
                      rb"([0-9A-F]{4}:[0-9A-F]{4})\r\n")
JOB = "C:\\SCR OUT.ANS"
COPIED = t.job_road(b"C:\\SCR", b"A.ANS", b"OUT.ANS")

# DOSFAIL refuses the first deletions (AH=41h) with a DOS error code.
REFUSALS = {
    # Caught, and the second try deletes it: the run did not end as asked, even after the copy.
    "once_after_the_copy": dict(tail=JOB, code=5, count=1, output=COPIED, exit_status=1),
    "once_with_no_arguments": dict(tail="", code=2, count=1, output=t.BANNER_LINES,
                                   exit_status=1),
    # Refused again while the clean-up runs a second time: the full report.
    "twice_access_denied": dict(tail="", code=5, count=2, report=b"Path/File access error"),
    "twice_path_not_found": dict(tail="", code=3, count=2, report=b"File not found"),
}


@table("clean_up.deletion_refused", REFUSALS)
def check_refused(tail, code, count, output=None, exit_status=255, report=None):
    result = rig.run(rig.Scenario(batch=[
        f"DOSFAIL 41 {code} 0 {count} C:\\QUORBEL.COM {tail} > OUT.TXT", status("RUN")],
        files={**ONE_SCREEN, "RANDOM": KEPT}))
    checks.status(result, "RUN", exit_status)
    got = result.files.get("OUT.TXT", b"")
    if report:
        address = REPORTED.search(got)
        checks.true(address, f"no failure report in {got!r}")
        output = t.BANNER_LINES + t.full_report(report, address.group(2))
    checks.output(result, "OUT.TXT", output)
    checks.equal(result.files.get("RANDOM"), KEPT if report else None, "the file RANDOM")
    checks.equal(result.files.get("OUT.ANS"), ONE_SCREEN["SCR/A.ANS"] if tail else None,
                 "OUT.ANS")
