"""What only a real kernel shows: a disk that is write-protected or not ready while the program
runs (DISKFAIL fails the BIOS disk service for C:), and read-only files. QUORBEL.COM is run from D:
so that a failing C: does not stop it from loading, and its output goes to D: too. The rig checks
the kernel's own state after every run; here the runs also show that no later call finds the
critical-error flag set (DISKFAIL ends with 253 then) and that no write is left pending (the disk
reset after the program would ask "Abort, Retry, Fail?")."""

import re

import checks
import program_texts as t
import rig
from batch import ONE_SCREEN, status
from registry import case, table

KEPT = b"not a listing\r\n"
REPORT = re.compile(rb"\r\n(.*) in line No line number in module QUORBEL  at address "
                    rb"[0-9A-F]{4}:[0-9A-F]{4}\r\n")
LOAD = "copy C:\\QUORBEL.COM D:\\Q.COM>NUL"
WRITE_PROTECTED, NOT_READY = "03", "80"

# The clean-up's deletion meets the protection, is caught, and meets it again: reported.
WRITE_PROTECTED_ROAD = dict(status=WRITE_PROTECTED, when=0, tail="", runs=1,
                            report=b"Permission denied")
# The full path of "random" asks whether the drive is there: not ready, twice.
NOT_READY_ROAD = dict(status=NOT_READY, when=0, tail="", runs=1, report=b"Disk not ready")
DOS_2_11 = dict(version=(2, 11), needs="version")

DISKS = {
    "write_protected_with_no_arguments": WRITE_PROTECTED_ROAD,
    "not_ready_with_no_arguments": NOT_READY_ROAD,
    # The same on a kernel told to report DOS 2.11, which still offers Fail: answered as under
    # its own version, it unwinds its own state.
    "write_protected_with_no_arguments_reported_dos_2_11": dict(WRITE_PROTECTED_ROAD, **DOS_2_11),
    "not_ready_with_no_arguments_reported_dos_2_11": dict(NOT_READY_ROAD, **DOS_2_11),
    # The listing is written, then C: stops answering as the program opens it: five runs, and
    # each open's critical error leaves no file-table entry behind.
    "not_ready_at_the_listing_open_five_times": dict(status=NOT_READY, when=1,
                                                     tail="C:\\SCR OUT.ANS", runs=5,
                                                     report=b"Disk not ready", needs="listing"),
}


@table("real_kernel.disk", DISKS, needs="disk_errors")
def check_disk(status, when, tail, runs, report, version=None):
    run = f"DISKFAIL 80 {status} {when} D:\\Q.COM {tail}".rstrip() + ">>D:\\OUT.TXT"
    batch = [LOAD]
    for n in range(runs):
        batch += [run, globals()["status"](f"RUN{n}")]
    batch += ["copy D:\\OUT.TXT C:\\OUT.TXT>NUL", "dir C:\\>C:\\LIST.TXT"]
    # A disk reset that asks "Abort, Retry, Fail?" waits for ever: a run takes a second or two.
    result = rig.run(rig.Scenario(batch=batch, files={**ONE_SCREEN, "RANDOM": KEPT},
                                  version=version, timeout=20))
    for n in range(runs):
        checks.status(result, f"RUN{n}", 255)
    reports = REPORT.findall(result.files.get("OUT.TXT", b""))
    checks.equal(reports, [report] * runs, "the failure of each report")
    checks.equal(result.files.get("OUT.ANS"), None, "OUT.ANS")
    if not tail:  # the kernel wrote nothing of the refused deletion, and still lists the file
        checks.equal(result.files.get("RANDOM"), KEPT, "RANDOM on the disk")
        listed = result.files.get("LIST.TXT", b"")
        checks.true(re.search(rb"^RANDOM ", listed, re.M), f"DIR does not list RANDOM: {listed!r}")


READ_ONLY = {
    # Refused as a read-only file, caught, refused again: the full report; the file stays.
    "random_with_no_arguments": dict(tail="", exit_status=255, report=b"Path/File access error"),
    "random_without_output_name": dict(tail="C:\\SCR", exit_status=255,
                                       report=b"Path/File access error"),
    # The listing command could not replace it: no command runs, the file stays.
    "random_on_the_job_road": dict(tail="C:\\SCR OUT.ANS", exit_status=1, report=None),
}


@table("real_kernel.read_only", READ_ONLY, needs="read_only")
def check_read_only(tail, exit_status, report):
    command = f"QUORBEL {tail}".rstrip() + ">OUT.TXT"
    result = rig.run(rig.Scenario(
        batch=["attrib +r C:\\RANDOM>NUL", command, status("RUN")],
        files={**ONE_SCREEN, "RANDOM": KEPT}))
    checks.status(result, "RUN", exit_status)
    checks.equal(result.files.get("RANDOM"), KEPT, "the read-only RANDOM")
    checks.true("R" in result.attributes.get("RANDOM", ""), "RANDOM lost its read-only attribute")
    checks.equal(result.files.get("OUT.ANS"), None, "OUT.ANS")
    got = result.files.get("OUT.TXT", b"")
    checks.equal(REPORT.findall(got), [report] if report else [], f"the report in {got!r}")
    checks.true(got.startswith(t.BANNER_LINES), f"the banner lines in {got!r}")


DRIVE_PRESENT, CURRENT_DIRECTORY, DELETE, DISK_MET = 0x36, 0x47, 0x41, 0xFF


@case("real_kernel.disk.not_ready_with_no_arguments_and_no_random", needs="disk_errors")
def check_not_ready_without_random():
    """C: not ready, and no RANDOM on it: the first clean-up meets the drive and is caught.
    A kernel that trusts the drive once it has failed its 36h (FreeDOS) answers the second
    clean-up from what it holds: no RANDOM, so nothing to delete and no failure, status 1 and
    no report. Every other kernel meets the drive again, and that failure is reported (255).
    DISKLOG shows which of the two the kernel did."""
    result = rig.run(rig.Scenario(batch=[
        LOAD, "set DISKLOG=D:\\CALLS.LOG", "DISKFAIL 80 80 0 D:\\Q.COM>D:\\OUT.TXT",
        status("RUN"), "set DISKLOG=", "copy D:\\OUT.TXT C:\\OUT.TXT>NUL",
        "copy D:\\CALLS.LOG C:\\CALLS.LOG>NUL"], files=ONE_SCREEN, timeout=20))
    calls = list(result.files.get("CALLS.LOG", b""))
    shown = " ".join(f"{c:02X}" for c in calls)
    got = result.files.get("OUT.TXT", b"")
    checks.true(got.startswith(t.BANNER_LINES), f"the banner lines in {got!r}")
    if rig.kernel().trusts_a_failed_hard_disk:
        checks.status(result, "RUN", 1)
        checks.equal(REPORT.findall(got), [], f"the report in {got!r}")
        checks.equal(calls.count(DISK_MET), 1, f"calls that met the drive, in {shown}")
        checks.true(DELETE not in calls, f"a deletion with no RANDOM found: {shown}")
    else:
        checks.status(result, "RUN", 255)
        checks.equal(REPORT.findall(got), [b"Disk not ready"], f"the failure of the report in {got!r}")
        checks.equal(calls.count(DISK_MET), 2, f"calls that met the drive, in {shown}")
    checks.equal(result.files.get("RANDOM"), None, "RANDOM on C:")
    checks.equal(result.files.get("OUT.ANS"), None, "OUT.ANS")


@case("real_kernel.floppy_not_ready_with_no_arguments", needs="disk_errors")
def check_floppy_not_ready():
    """A:, the current drive, not ready: the full path of "random" asks whether the drive is
    there (36h) and meets the critical error, which a kernel may answer with a success after its
    retries (FreeDOS does, and then trusts the drive). The step fails on the record before that
    answer is used: the clean-up runs again at once and forms no path on it (no 47h before the
    next 36h); the second clean-up's failure is reported, status 255."""
    result = rig.run(rig.Scenario(batch=[
        "set DISKLOG=C:\\CALLS.LOG", "A:", "C:\\DISKFAIL 00 80 0 C:\\QUORBEL.COM>C:\\OUT.TXT",
        status("RUN"), "C:"]))
    checks.status(result, "RUN", 255)
    got = result.files.get("OUT.TXT", b"")
    checks.equal(REPORT.findall(got), [b"Disk not ready"], f"the failure of the report in {got!r}")
    calls = list(result.files.get("CALLS.LOG", b""))
    checks.true(calls.count(DRIVE_PRESENT) >= 2, f"two runs of the clean-up asking 36h: {calls}")
    first = calls.index(DRIVE_PRESENT)
    between = calls[first + 1:calls.index(DRIVE_PRESENT, first + 1)]
    checks.true(CURRENT_DIRECTORY not in between,
                f"the path was formed on the answer of a 36h that met a critical error: "
                f"{' '.join(f'{c:02X}' for c in calls)}")
