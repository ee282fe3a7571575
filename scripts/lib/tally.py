"""Says in one line how many tests ran on real DOS and how many were skipped, and why, from the
JUnit file a ctest run wrote (ctest --output-junit FILE).

    tally.py FILE
"""

import sys
import xml.etree.ElementTree as ElementTree

REAL_DOS = "realdos."


def tally(junit: str) -> str:
    ran, skipped, why = 0, 0, ""
    for test in ElementTree.parse(junit).getroot().iter("testcase"):
        if not test.get("name", "").startswith(REAL_DOS):
            continue
        if test.find("skipped") is None:
            ran += 1
            continue
        skipped += 1
        said = test.findtext("system-out") or ""
        why = why or said.partition(": ")[2].strip()
    line = f"real DOS: {ran} tests ran, {skipped} skipped"
    return f"{line} ({why})" if skipped and why else line


if __name__ == "__main__":
    print(tally(sys.argv[1]))
