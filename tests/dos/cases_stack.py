"""What each system's DOS and BIOS services push on their caller's stack, held against what the
count of QUORBEL.COM's deepest path gives them (tests/image/stack_depth.py): SVCDEPTH calls every
service the program calls, on a painted stack of its own, and reports how deep each went; under
DISKFAIL, a real kernel's critical error shows where the int 24h handler is entered. And how deep
the program's own runs go: it clears its stack as it starts, and STACKUSE reads how much of it is
no longer zero as it ends; each run stays within the count and its margin for hardware
interrupts."""

import re
import sys
from pathlib import Path

import checks
import rig
from batch import ONE_SCREEN, status
from registry import case, table
from scenario import build_dir

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "image"))
import stack_depth  # noqa: E402

LOG = "DEPTH.LOG"
OBJDUMP = "objdump"
KEPT = b"not a listing\r\n"
LINE = re.compile(rb"^([0-9A-F]{2}) ([0-9A-F]{4}) ([0-9A-F]{4})$")


def depths(data: bytes) -> list:
    """(interrupt, AX, depth) of each line SVCDEPTH wrote."""
    found = []
    for line in data.decode("ascii").splitlines():
        m = LINE.match(line.encode())
        checks.true(m is not None, f"a line of {LOG} that SVCDEPTH does not write: {line!r}")
        found.append(tuple(int(part, 16) for part in m.groups()))
    return found


def counted(interrupt: int, ax: int) -> int:
    """What the count gives the call: the bytes it may push below its caller's SP."""
    if interrupt == 0x21:
        return stack_depth.INT_FRAME + stack_depth.DOS_SAVES
    if interrupt == 0x10:
        return stack_depth.INT_FRAME + stack_depth.BIOS_VIDEO
    if interrupt == 0x24:
        return stack_depth.CRITICAL_ENTRY
    raise AssertionError(f"SVCDEPTH reported int {interrupt:02X}h, which the count does not know")


def check_within(found: list) -> None:
    over = [f"int {i:02X}h AX={ax:04X}h: {depth} bytes, counted {counted(i, ax)}"
            for i, ax, depth in found if depth > counted(i, ax)]
    seen = ", ".join(f"{i:02X}h/{ax:04X}h {depth}" for i, ax, depth in found)
    checks.true(not over, f"services deeper than counted: {'; '.join(over)} (all: {seen})")
    print(f"{rig.system().name}: {seen}")


@case("stack.services_within_the_counted_depths")
def check_services():
    result = rig.run(rig.Scenario(batch=[f"SVCDEPTH C:\\{LOG}>NUL"]))
    found = depths(result.files.get(LOG, b""))
    checks.equal(len(found), 38, f"services measured, in {found}")
    checks.true(all(depth > 0 for _, _, depth in found), f"a service that pushed nothing: {found}")
    check_within(found)


@case("stack.critical_error_within_the_counted_depth", needs="disk_errors")
def check_critical_error():
    # Run on D:, its scratch files and its log there: C: is not ready while it runs, and only
    # its calls that name C: reach it. A write to C: left in the kernel's buffers would make the
    # disk reset after it ask "Abort, Retry, Fail?".
    result = rig.run(rig.Scenario(batch=[
        "copy C:\\SVCDEPTH.COM D:\\S.COM>NUL", "D:", f"C:\\DISKFAIL 80 80 0 D:\\S.COM D:\\{LOG}>NUL",
        "C:", f"copy D:\\{LOG} C:\\{LOG}>NUL"]))
    found = depths(result.files.get(LOG, b""))
    checks.true(any(i == 0x24 for i, _, _ in found), f"no critical error met: {found}")
    check_within(found)


def counted_deepest() -> int:
    build = build_dir()
    deepest, problems, _ = stack_depth.count(OBJDUMP, build / "QUORBEL.BIN", build / "QUORBEL.map")
    checks.equal(problems, [], "what the count of the image says")
    return deepest.depth


def stack_bounds() -> str:
    """The stack's offsets as STACKUSE takes them: BOTTOM TOP in hex."""
    text = (build_dir() / "QUORBEL.map").read_text()
    found = [re.search(r"^\s+0x([0-9a-f]+)\s+" + name + r" = ", text, re.M) for name in ("stack_bottom", "stack_top")]
    checks.true(all(found), "no stack_bottom or stack_top in QUORBEL.map")
    return " ".join(f"{int(m.group(1), 16):04X}" for m in found)


def check_run_depth(result, name: str) -> int:
    data = result.files.get(f"{name}.LOG", b"")
    checks.true(re.fullmatch(rb"[0-9A-F]{4}\r\n", data) is not None, f"STACKUSE's log {name}: {data!r}")
    depth = int(data[:4], 16)
    deepest = counted_deepest()
    bottom, top = (int(bound, 16) for bound in stack_bounds().split())
    # A stack with no byte left zero at its bottom was not cleared, or was overrun.
    checks.true(0 < depth < top - bottom and depth <= deepest + stack_depth.HARDWARE_MARGIN,
                f"run {name} went {depth} bytes deep in a stack of {top - bottom}; the count's "
                f"deepest path is {deepest} bytes, and {stack_depth.HARDWARE_MARGIN} are kept for "
                "hardware interrupts")
    print(f"{rig.system().name}: run {name} {depth} bytes deep, the count {deepest}")
    return depth


RUNS = {
    "no_arguments": dict(tail=""),
    "usage": dict(tail="/?"),
    "no_output_name": dict(tail="C:\\SCR"),
    "job": dict(tail="C:\\SCR C:\\OUT.ANS"),
}


@table("stack.run_within_the_count", RUNS)
def check_run(tail):
    run = f"STACKUSE C:\\RUN.LOG {stack_bounds()} C:\\QUORBEL.COM {tail}".rstrip() + ">C:\\OUT.TXT"
    result = rig.run(rig.Scenario(batch=[run, status("RUN")], files=ONE_SCREEN))
    checks.true(result.statuses.get("RUN") in (0, 1), f"status {result.statuses.get('RUN')}")
    check_run_depth(result, "RUN")


@case("stack.critical_error_run_within_the_count", needs="disk_errors")
def check_critical_error_run():
    # C: not ready from the start: the full path of "random" meets the critical error, the
    # clean-up runs again and meets it again, and the report follows. All of it runs from D:.
    # A RANDOM on C: takes every kernel to the report: FreeDOS, once it has failed the drive's
    # 36h, answers the next 36h and the search from what it holds, without the disk; with no
    # RANDOM there it finds none and the run ends with 1, the report's road not run. With one,
    # the deletion meets the drive.
    run = (f"DISKFAIL 80 80 0 D:\\S.COM D:\\RUN.LOG {stack_bounds()} D:\\Q.COM>D:\\OUT.TXT")
    result = rig.run(rig.Scenario(batch=[
        "copy C:\\STACKUSE.COM D:\\S.COM>NUL", "copy C:\\QUORBEL.COM D:\\Q.COM>NUL", run,
        status("RUN"), "copy D:\\RUN.LOG C:\\RUN.LOG>NUL", "copy D:\\OUT.TXT C:\\OUT.TXT>NUL"],
        files={**ONE_SCREEN, "RANDOM": KEPT}))
    checks.status(result, "RUN", 255)
    got = result.files.get("OUT.TXT", b"")
    checks.true(b"\r\nDisk not ready in line " in got, f"the report of the drive in {got!r}")
    checks.equal(result.files.get("RANDOM"), KEPT, "RANDOM on C:")
    check_run_depth(result, "RUN")
