"""Edges of the program's contracts with DOS: a command tail that fills the prefix with no CR,
and a load and execute call that comes back with every register but CS:IP changed."""

import cases_hostile
import checks
import rig
import program_texts as t
from batch import ONE_SCREEN, status
from registry import case, table

# 127 bytes, the whole prefix, no CR after them (TAILRUN adds none when there is no room).
FULL_TAILS = {
    "blanks_only": dict(tail=b" " * 127, road="none"),
    "question_mark_after_126_blanks": dict(tail=b" " * 126 + b"?", road="usage"),
    "letter_after_126_blanks": dict(tail=b" " * 126 + b"x", road="no_output"),
}


@table("edges.full_tail", FULL_TAILS)
def check_full_tail(tail, road):
    """Only the prefix's 127 bytes are the tail: blanks up to its end are no argument at all,
    and the clean-up deletes the RANDOM made beforehand (not on the usage road)."""
    cases_hostile.check_tail(tail, road)


@case("edges.exec_returns_every_register_changed", needs="listing")
def check_wiped_exec():
    """Under WIPEEXEC each command comes back as from DOS 2: the job still lists, copies,
    confirms, cleans up and ends with status 0."""
    result = rig.run(rig.Scenario(batch=[
        "WIPEEXEC C:\\QUORBEL.COM C:\\SCR C:\\OUT.ANS>OUT.TXT", status("RUN")],
        files=ONE_SCREEN))
    checks.status(result, "RUN", 0)
    checks.output(result, "OUT.TXT", t.job_road(b"C:\\SCR", b"A.ANS", b"C:\\OUT.ANS"))
    checks.equal(result.files.get("OUT.ANS"), ONE_SCREEN["SCR/A.ANS"], "OUT.ANS")
    checks.no_listing_left(result)
