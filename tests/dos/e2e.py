"""Runs end-to-end cases of QUORBEL.COM by name, each as SYSTEM:CASE (e2e.py --systems names the
systems); --list names every case on every system it runs on, --list-dosbox-only the cases that
only DOSBox can run, with what they need; --systems the systems with their records;
--missing-kernels says in one line why the real systems cannot run, or nothing. A case on a real
system whose kernels are missing is skipped (status 77) unless QUORBEL_REQUIRE_REAL_DOS is set."""

import os
import sys
import time
import traceback
from pathlib import Path

sys.dont_write_bytecode = True  # nothing of the test run lands in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "rig"))  # the runners, the records

import realdos_rig  # noqa: E402
import rig  # noqa: E402
from registry import CASES, kept_to  # noqa: E402
from systems import DOSBOX, SYSTEMS  # noqa: E402

CASE_MODULES = ("cases_clean_up", "cases_console", "cases_interpreter", "cases_job",
                "cases_many_runs", "cases_memory", "cases_report", "cases_roads", "cases_version",
                "cases_hostile", "cases_displays", "cases_bench", "cases_display_restore",
                "cases_edges", "cases_critical", "cases_graphics", "cases_real_kernel", "cases_stack")


def load_cases() -> None:
    """Each module registers its cases; what they expect of a system they ask when they run."""
    for module in CASE_MODULES:
        __import__(module)


def describe(record) -> list:
    return [f"    {fact}: {value.__name__ if callable(value) else repr(value)}"
            for fact, value in vars(record).items() if fact != "name"]


def systems_text() -> str:
    lines = []
    for system in SYSTEMS.values():
        lines.append(f"{system.name}: {system.kernel.name} with {system.interpreter.name}"
                     f" ({system.runner.name}){'; ' + system.note if system.note else ''}")
        for part in ("runner", "kernel", "interpreter"):
            record = getattr(system, part)
            lines += [f"  {part} {record.name}", *describe(record)]
    return "\n".join(lines)


def run_cases(names) -> int:
    failed = 0
    for argument in names:
        name = argument.rpartition(":")[2]
        start = time.monotonic()
        try:
            CASES[name].run()
        except AssertionError as failure:
            print(f"FAIL {argument} ({time.monotonic() - start:.1f} s)\n{failure}")
            failed += 1
        except Exception:  # a result too broken to take apart fails the case just the same
            print(f"FAIL {argument} ({time.monotonic() - start:.1f} s)\n{traceback.format_exc()}")
            failed += 1
        else:
            print(f"ok   {argument} ({time.monotonic() - start:.1f} s)")
    return 1 if failed else 0


def main(arguments) -> int:
    load_cases()
    if arguments == ["--list"]:
        print("\n".join(f"{system}:{name}" for system in SYSTEMS
                        for name, case in CASES.items() if system in case.systems))
        return 0
    if arguments == ["--list-dosbox-only"]:
        print("\n".join(f"{name}: {', '.join(needs)}" for name, needs in kept_to(DOSBOX).items()))
        return 0
    if arguments == ["--systems"]:
        print(systems_text())
        return 0
    if arguments == ["--missing-kernels"]:
        print(realdos_rig.missing_kernels())
        return 0
    systems = {argument.rpartition(":")[0] or DOSBOX for argument in arguments}
    if len(systems) > 1:
        raise SystemExit("e2e.py: cases of one system at a time")
    system = systems.pop() if systems else DOSBOX
    rig.use(system)
    unknown = [a for a in arguments if a.rpartition(":")[2] not in CASES
               or system not in CASES[a.rpartition(":")[2]].systems]
    if unknown:
        raise SystemExit(f"e2e.py: no such case on {system}: {', '.join(unknown)}")
    if system != DOSBOX and not os.environ.get("QUORBEL_REQUIRE_REAL_DOS"):
        problem = realdos_rig.missing_kernels()
        if problem:
            print(f"SKIP {' '.join(arguments)}: {problem}")
            return realdos_rig.SKIPPED
    return run_cases(arguments)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
