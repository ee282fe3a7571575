"""Critical errors as a real kernel raises them (CRITKERN): the handler leaves the service at
once and brings DOS back with a call above 0Ch; the step fails with the failure its error maps
to; and a write to standard output that meets one is dropped where it met it.

CRITKERN raises each int 24h itself, above the kernel that runs below it: on FreeDOS or Enhanced
DR-DOS the real kernel would never meet the error, and what these cases hold of the kernel (a
call above 0Ch puts it right after a handler that left it) is true of CRITKERN's alone; FreeDOS
keeps its critical-error flag set until a 19h or 36h. So they run on DOSBox alone ("critkern"),
and a row that sets a version below 5.00 needs `ver set` as well ("ver")."""

import re
from dataclasses import dataclass

import checks
import interpreters
import rig
import program_texts as t
from batch import ONE_SCREEN, status
from registry import table

LOG_NAME = "CRIT.LOG"
NEVER_RETURNED = 0xFF
# A handler that returns straight to the program leaves DOS in its critical-error state until
# a call of a function above 0Ch (30h get version, say) puts it right.
LAST_CONSOLE_FUNCTION = 0x0C
DISK_RESET = 0x0D
LEFT = b"a listing left by an earlier run\r\n"
REPORT = re.compile(rb"in line No line number in module QUORBEL  at address "
                    rb"([0-9A-F]{4}:[0-9A-F]{4})")

# Int 24h error codes, DI's low byte.
WRITE_PROTECTED, UNKNOWN_UNIT, NOT_READY, UNKNOWN_MEDIA = 0x00, 0x01, 0x02, 0x07
OUT_OF_PAPER, WRITE_FAULT, GENERAL_FAILURE = 0x09, 0x0A, 0x0C
SHARING_VIOLATION, LOCK_VIOLATION = 0x0D, 0x0E  # DOS 3 on, named by the extended error
PRINTER_WRITE = 0x81  # AH: a character device, a write


@dataclass
class Entry:
    answer: int   # what the handler returned in AL, or NEVER_RETURNED
    after: list   # AH of the program's next int 21h calls, at most 8


@dataclass
class CritLog:
    raised: int          # int 24h raised
    failed_calls: int    # calls that met one
    function_calls: int  # calls of the planned function
    bytes_asked: bytes   # what the failed writes asked to write
    entries: list


def word(data: bytes, offset: int) -> int:
    return int.from_bytes(data[offset:offset + 2], "little")


def crit_log(result) -> CritLog:
    data = result.files.get(LOG_NAME)
    checks.true(data is not None and data[:2] == b"CK", f"no {LOG_NAME} from CRITKERN")
    entries = []
    for n in range(word(data, 10)):
        e = data[16 + 16 * n:32 + 16 * n]
        entries.append(Entry(answer=e[0], after=list(e[2:2 + e[1]])))
    return CritLog(raised=word(data, 2), failed_calls=word(data, 4),
                   function_calls=word(data, 6),
                   bytes_asked=data[528:528 + min(word(data, 8), 1024)], entries=entries)


def check_left_at_once(log: CritLog, failed_calls: int) -> None:
    """One int 24h for each failing call; the handler never returned into the kernel, and the
    program's first DOS call after each brought DOS back to a sound state."""
    checks.equal((log.failed_calls, log.raised), (failed_calls, failed_calls),
                 "calls that met a critical error, and int 24h raised for them")
    checks.equal([e.answer for e in log.entries], [NEVER_RETURNED] * failed_calls,
                 "answers of the handler (FFh: it never returned into the kernel)")
    first = [e.after[0] if e.after else None for e in log.entries]
    checks.true(all(ah is not None and ah > LAST_CONSOLE_FUNCTION for ah in first),
                f"the program's first DOS call after each int 24h is not above 0Ch: AH {first}")


def kernel_run(plan: str, tail: str, version: str, files=None):
    """QUORBEL with TAIL under CRITKERN PLAN on DOS VERSION, standard output to OUT.TXT."""
    run = [f"CRITKERN {plan} C:\\QUORBEL.COM {tail} > OUT.TXT", status("RUN")]
    return rig.run(rig.Scenario(
        batch=[f"ver set {version}", *run, "ver set 5 0"], files=files or {}))


VERSIONS = {"dos_2_10": "2 10", "dos_3_30": "3 30", "dos_5_00": "5 0"}
SIMULATED = "critkern"  # the reason these cases run on DOSBox alone


def at(version: str) -> dict:
    """A row's version; one that DOSBox must be told with `ver set` says so."""
    return dict(version=version) if version == "5 0" else dict(version=version, dosbox_only="ver")

CAUGHT_ONCE = {
    # The clean-up's find first: caught, and the clean-up runs again and deletes the listing.
    **{f"clean_up_find_first_{v}": dict(plan="4E:1:02", tail="", **at(version), calls=2)
       for v, version in VERSIONS.items()},
    # The clean-up's delete: the second clean-up deletes it.
    "clean_up_delete_dos_5_00": dict(plan="41:1:00", tail="", **at("5 0"), calls=2),
    # The counting pass's open and its first read: the job is dropped, nothing copied.
    "listing_open_dos_3_30": dict(plan="3D:1:02", tail="C:\\SCR OUT.ANS", **at("3 30"),
                                  calls=1),
    "listing_read_dos_5_00": dict(plan="3F:1:0B", tail="C:\\SCR OUT.ANS", **at("5 0"),
                                  calls=1),
}


@table("critical.caught_once", CAUGHT_ONCE, dosbox_only=SIMULATED)
def check_caught_once(plan, tail, version, calls):
    """A disk that fails one call: the failure is caught without a word, the clean-up deletes
    the listing file, and the run ends with status 1 (it did not do what was asked)."""
    result = kernel_run(plan, tail, version, files={"RANDOM": LEFT, **ONE_SCREEN})
    log = crit_log(result)
    check_left_at_once(log, 1)
    checks.equal(log.function_calls, calls, f"calls of the function of {plan}")
    checks.status(result, "RUN", 1)
    checks.output(result, "OUT.TXT", t.BANNER_LINES)
    checks.no_listing_left(result)
    if tail:
        checks.true("OUT.ANS" not in result.files, "OUT.ANS was made")


FAILURES = {
    "not_ready": (NOT_READY, b"Disk not ready"),
    "write_protected": (WRITE_PROTECTED, b"Permission denied"),
    "write_fault": (WRITE_FAULT, b"Device fault"),
    "unknown_unit": (UNKNOWN_UNIT, b"Device unavailable"),
    "unknown_media": (UNKNOWN_MEDIA, b"Disk-media error"),
    "general_failure": (GENERAL_FAILURE, b"Device I/O error"),
    # Told apart only by the extended error, read before a later call can change it.
    "sharing_violation": (SHARING_VIOLATION, b"Permission denied"),
    "lock_violation": (LOCK_VIOLATION, b"Permission denied"),
}
REPORTED = {
    **{f"{name}_dos_5_00": dict(failure=name, **at("5 0")) for name in FAILURES},
    **{f"{name}_{v}": dict(failure=name, **at(VERSIONS[v]))
       for name in ("not_ready", "write_protected") for v in ("dos_2_10", "dos_3_30")},
}


@table("critical.reported", REPORTED, dosbox_only=SIMULATED)
def check_reported(failure, version):
    """The clean-up's find first fails from the first call on: caught once, then one full report
    with the failure that the error maps to, and status 255; the listing file stays. After a
    write-protected disk, and only then, DOS resets its disk buffers."""
    code, text = FAILURES[failure]
    result = kernel_run(f"4E:1+:{code:02X}", "", version, files={"RANDOM": LEFT})
    log = crit_log(result)
    check_left_at_once(log, 2)
    checks.equal([DISK_RESET in e.after for e in log.entries], [code == WRITE_PROTECTED] * 2,
                 "a disk reset after each int 24h")
    checks.status(result, "RUN", 255)
    got = result.files.get("OUT.TXT", b"")
    address = REPORT.search(got)
    checks.true(address, f"no failure report in {got!r}")
    checks.output(result, "OUT.TXT", t.BANNER_LINES + t.full_report(text, address.group(1)))
    checks.equal(result.files.get("RANDOM"), LEFT, "RANDOM")


PRINTED = {
    "usage_road": dict(tail="?", **at("5 0"), code=OUT_OF_PAPER, asked=t.USAGE_ROAD),
    **{f"job_{v}": dict(tail="C:\\SCR OUT.ANS", **at(VERSIONS[v]), code=NOT_READY,
                        asked=t.BANNER_LINES + t.line()
                        + t.line(t.confirmation(b"C:\\SCR", b"A.ANS", b"OUT.ANS")),
                        copied="C:\\OUT.ANS")
       for v in ("dos_2_10", "dos_5_00")},
}


@table("critical.printing", PRINTED, dosbox_only=SIMULATED)
def check_printing(tail, version, code, asked, copied=None):
    """Standard output is a printer that is off line: every write to handle 1 meets a critical
    error. Printing is no step that fails: each write is attempted once, its error dropped where
    it met it, and the road ends as it would have; the job still copies, with status 0."""
    plan = f"40:1+:{code:02X}:{PRINTER_WRITE:02X}"
    result = kernel_run(plan, tail, version, files=ONE_SCREEN)
    log = crit_log(result)
    checks.equal(log.bytes_asked, asked, "bytes the program asked to write, in order")
    check_left_at_once(log, log.failed_calls)
    checks.status(result, "RUN", 0)
    if copied:
        checks.equal(result.files.get("OUT.ANS"), ONE_SCREEN["SCR/A.ANS"], "OUT.ANS")
        # What the interpreter's COPY wrote reached the file; none of the program's lines did.
        checks.output(result, "OUT.TXT", interpreters.copy_report(b"C:\\SCR", b"A.ANS", b"OUT.ANS"))
        checks.no_listing_left(result)
    else:
        checks.output(result, "OUT.TXT", b"")
