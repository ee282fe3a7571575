"""Many runs in one session: every screen of the directory gets its turn."""

import collections
import re

import checks
import dosbox_rig
from batch import FOUR_SCREENS, quorbel
from registry import case

RUNS = 200
AT_LEAST = 30


@case("many_runs.each_of_4_screens_30_times_in_200")
def check_many_runs():
    # The seed is the time of day, which DOSBox counts in timer ticks: each run waits for a
    # new tick, as runs a logon apart would see one.
    batch = []
    for run in range(RUNS):
        batch += ["WAIT", "del OUT.ANS", quorbel("C:\\SCR OUT.ANS", redirect="C:\\LOG.TXT"),
                  "if errorlevel 1 goto failed", "type OUT.ANS >> C:\\COPIES.TXT",
                  "type C:\\LOG.TXT >> C:\\ALL.TXT"]
    batch += ["goto end", ":failed", "echo failed > C:\\FAILED.TXT", ":end"]
    result = dosbox_rig.run(dosbox_rig.Scenario(batch=batch, files=FOUR_SCREENS, timeout=100))
    checks.true("FAILED.TXT" not in result.files, "a run ended with a status other than 0")
    checks.no_listing_left(result)
    picked = re.findall(rb"\r\nCopy C:\\SCR\\([A-Z.]+) OUT.ANS\r\n", result.files["ALL.TXT"])
    checks.equal(len(picked), RUNS, "confirmation lines")
    copies = [FOUR_SCREENS[f"SCR/{name.decode()}"] for name in picked]
    checks.equal(result.files["COPIES.TXT"], b"".join(copies), "the copies, run after run")
    counts = collections.Counter(name.decode() for name in picked)
    checks.true(len(counts) == 4 and min(counts.values()) >= AT_LEAST,
                f"screens picked in {RUNS} runs: {dict(counts)}")
