"""Critical errors as a real kernel raises them (CRITKERN): the handler answers Fail where the
kernel allows it, else Ignore, and gives back the registers the kernel needs; only where neither
is allowed (DOS 2) does it leave the service and bring DOS back with a call above 0Ch. The step
fails with the failure its error maps to even though this kernel retries and then carries the
call out; and a write to standard output that meets one is dropped where it met it.

CRITKERN raises each int 24h itself, above the kernel that runs below it, which never meets the
error: what these cases hold of the kernel is true of CRITKERN's alone, on every system alike
(cases_real_kernel.py has the real kernels' own critical errors)."""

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
IGNORE, FAIL = 0x00, 0x03
RETRIES = 20  # CRITKERN raises the error again this many times after a Fail
EXTENDED_ERROR = 0x59
# A handler that returns straight to the program leaves DOS in its critical-error state until
# a call of a function above 0Ch (30h get version, say) puts it right.
LAST_CONSOLE_FUNCTION = 0x0C
UNWOUND = 0x8000  # the program's call returned to it from a handler that left the service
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
    changed: int  # registers a returning handler did not give back (CRITKERN's bits)
    unwound: int  # UNWOUND and the registers the program did not get back, when the handler left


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
        entries.append(Entry(answer=e[0], after=list(e[2:2 + e[1]]), changed=e[10],
                             unwound=word(e, 12)))
    return CritLog(raised=word(data, 2), failed_calls=word(data, 4),
                   function_calls=word(data, 6),
                   bytes_asked=data[528:528 + min(word(data, 8), 1024)], entries=entries)


def check_left_at_once(log: CritLog, failed_calls: int) -> None:
    """One int 24h for each failing call; the handler never returned into the kernel. It reads
    the extended error (30h on DOS 2) in the handler, and once it has left, the same call, above
    0Ch, brings DOS back to a sound state before anything else."""
    checks.equal((log.failed_calls, log.raised), (failed_calls, failed_calls),
                 "calls that met a critical error, and int 24h raised for them")
    checks.equal([e.answer for e in log.entries], [NEVER_RETURNED] * failed_calls,
                 "answers of the handler (FFh: it never returned into the kernel)")
    first = [e.after[:2] for e in log.entries]
    checks.true(all(len(ahs) == 2 and ahs[0] == ahs[1] > LAST_CONSOLE_FUNCTION for ahs in first),
                f"the calls in the handler and right after it left, not one above 0Ch twice: AH {first}")
    checks.equal([f"{e.unwound:04X}" for e in log.entries], [f"{UNWOUND:04X}"] * failed_calls,
                 "each call back in the program with its registers (bits: BX CX DX SI DI BP DS ES "
                 "SP SS not given back)")


def answers(version) -> bool:
    """CRITKERN allows Fail, Retry and Ignore from DOS 3.10 on: the handler then answers. VERSION
    None: the kernel's own."""
    return (version or rig.kernel().version) >= (3, 10)


def raised_per_call(answer: int) -> int:
    """Int 24h raised for one failing call: Fail is retried, Ignore and leaving end it."""
    return 1 + RETRIES if answer == FAIL else 1


def check_answered(log: CritLog, failed_calls: int, answer: int = FAIL) -> None:
    """Each int 24h answered into the kernel, after reading the extended error there, and with
    every register the kernel needs given back."""
    checks.equal((log.failed_calls, log.raised), (failed_calls, failed_calls * raised_per_call(answer)),
                 "calls that met a critical error, and int 24h raised for them")
    checks.equal([e.answer for e in log.entries], [answer] * len(log.entries),
                 f"answers of the handler ({answer:02X}h expected)")
    checks.equal([e.after[:1] for e in log.entries], [[EXTENDED_ERROR]] * len(log.entries),
                 "the handler's own first call: 59h, the extended error")
    checks.equal([e.changed for e in log.entries], [0] * len(log.entries),
                 "registers not given back (bits: BX CX DX DS ES SP SS)")
    checks.equal([e.unwound for e in log.entries], [0] * len(log.entries),
                 "calls back in the program from a handler that left the service")


def check_handled(log: CritLog, failed_calls: int, version: str) -> None:
    if answers(version):
        check_answered(log, failed_calls)
    else:
        check_left_at_once(log, failed_calls)


def last_entries(failed_calls: int, answer: int) -> list:
    """The kept entry of the last int 24h of each failing call: the program's own calls follow
    that one."""
    per_call = raised_per_call(answer)
    return [n * per_call + per_call - 1 for n in range(failed_calls) if n * per_call + per_call <= 32]


def kernel_run(plan: str, tail: str, version, files=None):
    """QUORBEL with TAIL under CRITKERN PLAN on DOS VERSION (None: the kernel's own), standard
    output to OUT.TXT."""
    return rig.run(rig.Scenario(
        # No blank before ">": some interpreters keep it in the tail.
        batch=[f"CRITKERN {plan} C:\\QUORBEL.COM {tail}".rstrip() + ">OUT.TXT", status("RUN")],
        files=files or {}, version=version))


# Versions told to the kernel, and its own (at least 3.10 on every system).
OWN = "own_version"
VERSIONS = {"dos_2_10": (2, 10), "dos_3_30": (3, 30), OWN: None}


def told(version) -> dict:
    return dict(needs="version") if version else {}

CAUGHT_ONCE = {
    # The clean-up's find first: caught, and the clean-up runs again and deletes the listing.
    **{f"clean_up_find_first_{v}": dict(plan="4E:1:02", tail="", version=version, calls=2,
                                        **told(version))
       for v, version in VERSIONS.items()},
    # The clean-up's delete: left, it is done by the second clean-up; answered, this kernel
    # carries it out after its retries, and the second clean-up finds nothing to delete.
    "clean_up_delete_dos_2_10": dict(plan="41:1:00", tail="", version=(2, 10), calls=2,
                                     needs="version"),
    f"clean_up_delete_{OWN}": dict(plan="41:1:00", tail="", version=None, calls=1),
    # The counting pass's open and its first read: the job is dropped, nothing copied, though
    # this kernel opens and reads after all.
    "listing_open_dos_3_30": dict(plan="3D:1:02", tail="C:\\SCR OUT.ANS", version=(3, 30),
                                  calls=1, needs="version"),
    f"listing_read_{OWN}": dict(plan="3F:1:0B", tail="C:\\SCR OUT.ANS", version=None, calls=1),
}


@table("critical.caught_once", CAUGHT_ONCE)
def check_caught_once(plan, tail, version, calls):
    """A disk that fails one call: the failure is caught without a word, the clean-up deletes
    the listing file, and the run ends with status 1 (it did not do what was asked)."""
    result = kernel_run(plan, tail, version, files={"RANDOM": LEFT, **ONE_SCREEN})
    log = crit_log(result)
    check_handled(log, 1, version)
    checks.equal(log.function_calls, calls, f"calls of the function of {plan}")
    checks.status(result, "RUN", 1)
    checks.output(result, "OUT.TXT",
                  t.BANNER_LINES + (interpreters.command_output(b"") if tail else b""))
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
    **{f"{name}_{OWN}": dict(failure=name, version=None) for name in FAILURES},
    **{f"{name}_{v}": dict(failure=name, version=VERSIONS[v], needs="version")
       for name in ("not_ready", "write_protected") for v in ("dos_2_10", "dos_3_30")},
}


@table("critical.reported", REPORTED)
def check_reported(failure, version):
    """The clean-up's find first fails from the first call on: caught once, then one full report
    with the failure that the error maps to, and status 255; the listing file stays. After a
    write-protected disk, and only then, DOS resets its disk buffers."""
    code, text = FAILURES[failure]
    result = kernel_run(f"4E:1+:{code:02X}", "", version, files={"RANDOM": LEFT})
    log = crit_log(result)
    check_handled(log, 2, version)
    resets = [n for n, e in enumerate(log.entries) if DISK_RESET in e.after]
    wanted = last_entries(2, FAIL if answers(version) else NEVER_RETURNED)
    checks.equal(resets, wanted if code == WRITE_PROTECTED else [],
                 "entries after which the program reset the disk")
    checks.status(result, "RUN", 255)
    got = result.files.get("OUT.TXT", b"")
    address = REPORT.search(got)
    checks.true(address, f"no failure report in {got!r}")
    checks.output(result, "OUT.TXT", t.BANNER_LINES + t.full_report(text, address.group(1)))
    checks.equal(result.files.get("RANDOM"), LEFT, "RANDOM")


PRINTED = {
    "usage_road": dict(tail="?", version=None, code=OUT_OF_PAPER, asked=t.USAGE_ROAD),
    **{f"job_{v}": dict(tail="C:\\SCR OUT.ANS", version=VERSIONS[v], code=NOT_READY,
                        asked=t.BANNER_LINES + t.line()
                        + t.line(t.confirmation(b"C:\\SCR", b"A.ANS", b"OUT.ANS")),
                        copied="C:\\OUT.ANS", needs=("listing", *told(VERSIONS[v]).values()))
       for v in ("dos_2_10", OWN)},
}


@table("critical.printing", PRINTED)
def check_printing(tail, version, code, asked, copied=None):
    """Standard output is a printer that is off line: every write to handle 1 meets a critical
    error. Printing is no step that fails: each write is attempted once, its error dropped where
    it met it, and the road ends as it would have; the job still copies, with status 0. Left,
    a write is lost; answered, this kernel carries it out after its retries."""
    plan = f"40:1+:{code:02X}:{PRINTER_WRITE:02X}"
    result = kernel_run(plan, tail, version, files=ONE_SCREEN)
    log = crit_log(result)
    checks.equal(log.bytes_asked, asked, "bytes the program asked to write, in order")
    check_handled(log, log.failed_calls, version)
    checks.status(result, "RUN", 0)
    written = answers(version)
    if copied:
        checks.equal(result.files.get("OUT.ANS"), ONE_SCREEN["SCR/A.ANS"], "OUT.ANS")
        # What the interpreter's COPY wrote reached the file, between the program's lines.
        copy_lines = interpreters.command_output(b"") + interpreters.command_output(
            interpreters.copy_report(b"C:\\SCR", b"A.ANS", b"OUT.ANS"))
        checks.output(result, "OUT.TXT", (t.BANNER_LINES + copy_lines + asked[len(t.BANNER_LINES):])
                      if written else copy_lines)
        checks.no_listing_left(result)
    else:
        checks.output(result, "OUT.TXT", asked if written else b"")


ANSWERS = {
    "fail_retry_ignore": dict(area=None, answer=FAIL),
    "fail_alone": dict(area=0x08, answer=FAIL),
    "fail_and_retry": dict(area=0x18, answer=FAIL),
    "ignore_alone": dict(area=0x20, answer=IGNORE),
    "retry_and_ignore": dict(area=0x30, answer=IGNORE),
    "retry_alone": dict(area=0x10, answer=NEVER_RETURNED),
}


@table("critical.answers", ANSWERS)
def check_answers(area, answer):
    """What the kernel allows decides the answer: Fail, else Ignore, else the service is left.
    Every way the clean-up's find first fails twice, the second time reported, and RANDOM
    stays."""
    plan = "4E:1+:02" + ("" if area is None else f":{area:02X}")
    result = kernel_run(plan, "", None, files={"RANDOM": LEFT})
    log = crit_log(result)
    if answer == NEVER_RETURNED:
        check_left_at_once(log, 2)
    else:
        check_answered(log, 2, answer)
    checks.status(result, "RUN", 255)
    got = result.files.get("OUT.TXT", b"")
    address = REPORT.search(got)
    checks.true(address, f"no failure report in {got!r}")
    checks.output(result, "OUT.TXT", t.BANNER_LINES + t.full_report(b"Disk not ready", address.group(1)))
    checks.equal(result.files.get("RANDOM"), LEFT, "RANDOM")
