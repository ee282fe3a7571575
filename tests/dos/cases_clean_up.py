"""The clean-up and the name "random": a file goes, a directory stays, the usage road keeps it;
a deletion that DOS refuses once is caught, a second refusal is reported; on the job road a
"random" that is no ordinary file stops the job before it starts."""

import re

import checks
import fat_image
import probe_log
import rig
import program_texts as t
from batch import ONE_SCREEN, quorbel, status, with_comspec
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
COPIED = "the job's output"  # made when the case runs: with what the interpreter writes

# DOSFAIL refuses the first deletions (AH=41h) with a DOS error code.
REFUSALS = {
    # Caught, and the second try deletes it: the run did not end as asked, even after the copy.
    "once_after_the_copy": dict(tail=JOB, code=5, count=1, output=COPIED, exit_status=1,
                                needs="listing"),
    "once_with_no_arguments": dict(tail="", code=2, count=1, output=t.BANNER_LINES,
                                   exit_status=1),
    # Refused again while the clean-up runs a second time: the full report.
    "twice_access_denied": dict(tail="", code=5, count=2, report=b"Path/File access error"),
    "twice_path_not_found": dict(tail="", code=3, count=2, report=b"File not found"),
}


@table("clean_up.deletion_refused", REFUSALS)
def check_refused(tail, code, count, output=None, exit_status=255, report=None):
    result = rig.run(rig.Scenario(batch=[
        quorbel(tail, redirect="OUT.TXT").replace("QUORBEL", f"DOSFAIL 41 {code} 0 {count} "
                                                  "C:\\QUORBEL.COM", 1), status("RUN")],
        files={**ONE_SCREEN, "RANDOM": KEPT}))
    checks.status(result, "RUN", exit_status)
    got = result.files.get("OUT.TXT", b"")
    if output is COPIED:
        output = t.job_road(b"C:\\SCR", b"A.ANS", b"OUT.ANS")
    if report:
        address = REPORTED.search(got)
        checks.true(address, f"no failure report in {got!r}")
        output = t.BANNER_LINES + t.full_report(report, address.group(2))
    checks.output(result, "OUT.TXT", output)
    checks.equal(result.files.get("RANDOM"), KEPT if report else None, "the file RANDOM")
    checks.equal(result.files.get("OUT.ANS"), ONE_SCREEN["SCR/A.ANS"] if tail else None,
                 "OUT.ANS")


IMAGE = "D.IMG"

# On the job road a "random" that is no ordinary file, which the listing command could not
# replace and the program would read as the listing on every run, stops the job before any
# command: the interpreter stand-in records nothing. A real kernel's ATTRIB sets the attributes
# on C:; in DOSBox hidden, system and read-only files stand on a FAT image (a mounted folder has
# no such attributes there), and the label on C: itself.
NOT_A_LISTING = {
    "hidden_file": dict(attributes="+h", letters="AH"),
    "system_file": dict(attributes="+s", letters="AS"),
    "read_only_file": dict(attributes="+r", letters="AR"),
    "directory": dict(kind="directory"),
    "volume_label": dict(kind="label"),
}


@table("clean_up.random_that_is_no_listing", NOT_A_LISTING)
def check_not_a_listing(attributes=None, letters=None, kind="file"):
    job = [with_comspec("C:\\PROBE.COM", "C:\\SCR OUT.ANS", redirect="C:\\OUT.TXT"), status("RUN")]
    scenario = rig.Scenario(batch=job, files=dict(ONE_SCREEN))
    on_image = kind == "file" and not rig.kernel().keeps_attributes
    if on_image:  # the job in D:'s root
        scenario.files[IMAGE] = fat_image.make({"RANDOM": KEPT}, {"RANDOM": attributes})
        scenario.batch[0:0] = [f"imgmount d C:\\{IMAGE} -t floppy", "d:"]
    elif kind == "file":
        scenario.files["RANDOM"] = KEPT
        scenario.batch[0:0] = [f"attrib {attributes} C:\\RANDOM>NUL"]
    elif kind == "directory":
        scenario.files["RANDOM/INSIDE.TXT"] = KEPT
    else:
        scenario.label = "RANDOM"
    result = rig.run(scenario)
    checks.status(result, "RUN", 1)
    checks.output(result, "OUT.TXT", t.BANNER_LINES)
    checks.equal([r.tail_text for r in probe_log.records_of(result)], [], "commands run")
    if on_image:
        checks.equal(fat_image.entry(result.files[IMAGE], "RANDOM"), (letters, KEPT),
                     "attributes and bytes of RANDOM on the image")
        checks.equal(fat_image.entry(result.files[IMAGE], "OUT.ANS"), None, "OUT.ANS on the image")
    elif kind == "file":
        checks.equal((result.attributes.get("RANDOM"), result.files.get("RANDOM")),
                     ("".join(sorted(letters)), KEPT), "attributes and bytes of RANDOM")
    elif kind == "directory":
        checks.equal(result.files.get("RANDOM/INSIDE.TXT"), KEPT, "the file in the directory RANDOM")
    checks.true("OUT.ANS" not in result.files, "OUT.ANS was made")
