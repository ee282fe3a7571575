"""DOS versions on both sides of the boundaries: DOS 1 ends without a word, 2.00 to 2.09 get the
version report and status 255, 2.10 and later run the job. A kernel told which version to report
(DOSBox's `ver set`, FreeDOS's VERSION=) still behaves as itself; every kernel runs the job as it
reports itself."""

import checks
import rig
import program_texts as t
from batch import ONE_SCREEN, quorbel, status
from registry import table

LEFT_ALONE = b"left by someone else\r\n"

# The terminate call at PSP:0 gives no exit status of its own; DOSBox then reports 0.
ENDS_AT_ONCE = dict(output=b"", exit_status=0, runs=False)
REFUSED = dict(output=t.VERSION_REPORT, exit_status=255, runs=False)
RUNS = dict(output=None, exit_status=0, runs=True)  # None: the job's output
TOLD, JOB_TOLD = "version", ("version", "listing")

VERSIONS = {
    "1_00": dict(version=(1, 0), **ENDS_AT_ONCE, needs=TOLD),
    "2_00": dict(version=(2, 0), **REFUSED, needs=TOLD),
    "2_09": dict(version=(2, 9), **REFUSED, needs=TOLD),
    "2_10": dict(version=(2, 10), **RUNS, needs=JOB_TOLD),
    "3_30": dict(version=(3, 30), **RUNS, needs=JOB_TOLD),
    "5_00": dict(version=(5, 0), **RUNS, needs=JOB_TOLD),
    # The version the kernel reports of itself.
    "kernels_own": dict(version=None, **RUNS, needs="listing"),
}


@table("version", VERSIONS)
def check_version(version, output, exit_status, runs):
    """The job on a directory of one screen, with a RANDOM of someone else's beforehand: a
    version that stops the program leaves it, and nothing is copied."""
    # EAT with a program that does not exist leaves ERRORLEVEL 254 beforehand.
    run = [quorbel("C:\\SCR C:\\OUT.ANS", redirect="OUT.TXT"), status("RUN")]
    result = rig.run(rig.Scenario(batch=["EAT 0 C:\\NONE.COM", status("BEFORE"), *run],
                                  files={**ONE_SCREEN, "RANDOM": LEFT_ALONE}, version=version))
    checks.status(result, "BEFORE", 254)
    if output is None:
        output = t.job_road(b"C:\\SCR", b"A.ANS", b"C:\\OUT.ANS")
    checks.output(result, "OUT.TXT", output)
    checks.status(result, "RUN", exit_status)
    checks.equal(result.files.get("RANDOM"), None if runs else LEFT_ALONE, "RANDOM")
    checks.equal(result.files.get("OUT.ANS"), ONE_SCREEN["SCR/A.ANS"] if runs else None,
                 "OUT.ANS")
