"""Many runs in one session: every screen of the directory gets its turn."""

import collections

import checks
import rig
import program_texts as t
from batch import FOUR_SCREENS, quorbel
from registry import case

RUNS = 200
AT_LEAST = 30


def outputs() -> dict:
    """What a run that copied each screen writes after the banner lines, the interpreter's
    lines included, to the screen's name."""
    names = [name[4:].encode() for name in FOUR_SCREENS]
    return {t.job_road(b"C:\\SCR", name, b"OUT.ANS")[len(t.BANNER_LINES):]: name.decode()
            for name in names}


@case("many_runs.each_of_4_screens_30_times_in_200", needs="listing")
def check_many_runs():
    # The seed is the time of day, which DOSBox counts in timer ticks: each run waits for a
    # new tick, as runs a logon apart would see one. The copy is typed whether or not it is
    # there (a missing one shows in the copies): SvarCOM does not redirect the command of an IF.
    batch = []
    for _ in range(RUNS):
        batch += ["WAIT", "if exist OUT.ANS del OUT.ANS",
                  quorbel("C:\\SCR OUT.ANS", redirect="C:\\LOG.TXT"), "if errorlevel 1 goto failed",
                  "type OUT.ANS >> C:\\COPIES.TXT", "type C:\\LOG.TXT >> C:\\ALL.TXT"]
    batch += ["goto end", ":failed", "echo failed > C:\\FAILED.TXT", ":end"]
    # A real kernel's run takes 80 s or so in QEMU, with a machine shared.
    result = rig.run(rig.Scenario(batch=batch, files=FOUR_SCREENS, timeout=140))
    checks.true("FAILED.TXT" not in result.files, "a run ended with a status other than 0")
    checks.no_listing_left(result)
    runs = result.files["ALL.TXT"].split(t.BANNER_LINES)
    checks.equal((runs[0], len(runs) - 1), (b"", RUNS), "outputs that start with the banner")
    picked, copied = [], outputs()
    for number, output in enumerate(runs[1:]):
        # Every run copies: a draw one past the last line is drawn again.
        checks.true(output in copied, f"output of run {number}: {output!r}")
        picked.append(copied[output])
    copies = [FOUR_SCREENS[f"SCR/{name}"] for name in picked]
    checks.equal(result.files.get("COPIES.TXT", b""), b"".join(copies), "the copies, in order")
    counts = collections.Counter(picked)
    checks.true(len(counts) == 4 and min(counts.values()) >= AT_LEAST,
                f"screens picked in {RUNS} runs: {dict(counts)}")
