"""Runs end-to-end cases of QUORBEL.COM by name, each as SYSTEM:CASE (dosbox, freedos or
edrdos); --list names them all that way, --list-dosbox-only the cases kept to DOSBox with why."""

import sys
import time
import traceback
from pathlib import Path

sys.dont_write_bytecode = True  # nothing of the test run lands in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))

import rig  # noqa: E402
from registry import CASES  # noqa: E402


def load_cases() -> None:
    """The case modules, imported once the system is chosen: their tables hold expected texts
    made for it."""
    import cases_clean_up      # noqa: E402,F401  (each module registers its cases)
    import cases_console       # noqa: E402,F401
    import cases_interpreter   # noqa: E402,F401
    import cases_job           # noqa: E402,F401
    import cases_many_runs     # noqa: E402,F401
    import cases_memory        # noqa: E402,F401
    import cases_report        # noqa: E402,F401
    import cases_roads         # noqa: E402,F401
    import cases_version       # noqa: E402,F401
    import cases_hostile       # noqa: E402,F401
    import cases_displays      # noqa: E402,F401
    import cases_bench         # noqa: E402,F401
    import cases_display_restore  # noqa: E402,F401
    import cases_edges         # noqa: E402,F401
    import cases_critical      # noqa: E402,F401
    import cases_graphics      # noqa: E402,F401
    import cases_real_kernel   # noqa: E402,F401
    import cases_stack         # noqa: E402,F401


def main(arguments) -> int:
    systems = {argument.rpartition(":")[0] or rig.DOSBOX for argument in arguments}
    if len(systems) > 1:
        raise SystemExit("e2e.py: cases of one system at a time")
    rig.use(systems.pop() if systems else rig.DOSBOX)
    load_cases()
    if arguments == ["--list"]:  # the same cases whatever the system
        print("\n".join(f"{system}:{name}" for system in rig.SYSTEMS
                        for name, case in CASES.items() if system in case.systems))
        return 0
    if arguments == ["--list-dosbox-only"]:
        print("\n".join(f"{name}: {case.dosbox_only}" for name, case in CASES.items()
                        if case.dosbox_only))
        return 0
    failed = 0
    for argument in arguments:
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


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
