"""Runs one end-to-end case of QUORBEL.COM under DOSBox by name; --list names them all."""

import sys
import time
import traceback
from pathlib import Path

sys.dont_write_bytecode = True  # nothing of the test run lands in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))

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
import cases_critical      # noqa: E402,F401
import cases_graphics      # noqa: E402,F401
from registry import CASES  # noqa: E402


def main(arguments) -> int:
    if arguments == ["--list"]:
        print("\n".join(CASES))
        return 0
    failed = 0
    for name in arguments:
        start = time.monotonic()
        try:
            CASES[name]()
        except AssertionError as failure:
            print(f"FAIL {name} ({time.monotonic() - start:.1f} s)\n{failure}")
            failed += 1
        except Exception:  # a result too broken to take apart fails the case just the same
            print(f"FAIL {name} ({time.monotonic() - start:.1f} s)\n{traceback.format_exc()}")
            failed += 1
        else:
            print(f"ok   {name} ({time.monotonic() - start:.1f} s)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
