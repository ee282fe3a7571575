"""Old DOS versions: 2.00 gets the version report and status 255; 1.0 an end without a word."""

import checks
import dosbox_rig
import program_texts as t
from batch import quorbel, status
from registry import case

LEFT_ALONE = b"left by someone else\r\n"


def run_on_version(major: int):
    # EAT with a program that does not exist leaves ERRORLEVEL 254 beforehand.
    return dosbox_rig.run(dosbox_rig.Scenario(batch=[
        "EAT 0 C:\\NONE.COM", status("BEFORE"), f"ver set {major} 0",
        quorbel(redirect="OUT.TXT"), status("RUN"), "ver set 5 0"],
        files={"RANDOM": LEFT_ALONE}))


@case("version.dos_2_00_report_and_status_255")
def check_dos_2():
    result = run_on_version(2)
    checks.output(result, "OUT.TXT", t.VERSION_REPORT)
    checks.status(result, "BEFORE", 254)
    checks.status(result, "RUN", 255)
    checks.equal(result.files.get("RANDOM"), LEFT_ALONE, "RANDOM, before anything else ran")


@case("version.dos_1_ends_at_once_with_the_terminate_call")
def check_dos_1():
    result = run_on_version(1)
    checks.output(result, "OUT.TXT", b"")
    checks.status(result, "BEFORE", 254)
    # The terminate call at PSP:0 gives no exit status of its own; DOSBox then reports 0.
    checks.status(result, "RUN", 0)
    checks.equal(result.files.get("RANDOM"), LEFT_ALONE, "RANDOM, before anything else ran")
