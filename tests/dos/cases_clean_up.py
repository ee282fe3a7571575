"""The clean-up and the name "random": a file goes, a directory stays, the usage road keeps it."""

import checks
import dosbox_rig
from batch import quorbel, status
from registry import table

KEPT = b"not a listing\r\n"

CLEAN_UPS = {
    "file_deleted_with_no_arguments": dict(tail="", kind="file", kept=False, exit_status=0),
    # "No Output filename": the run did not do what it was asked.
    "file_deleted_without_output_name": dict(tail="C:\\SCR", kind="file", kept=False,
                                             exit_status=1),
    "file_kept_on_the_usage_road": dict(tail="?", kind="file", kept=True, exit_status=0),
    "directory_left_alone": dict(tail="", kind="directory", kept=True, exit_status=0),
}


@table("clean_up.random", CLEAN_UPS)
def check_clean_up(tail, kind, kept, exit_status):
    scenario = dosbox_rig.Scenario(batch=[quorbel(tail, redirect="OUT.TXT"), status("RUN")])
    if kind == "file":
        scenario.files["RANDOM"] = KEPT
    else:
        scenario.files["RANDOM/INSIDE.TXT"] = KEPT
    result = dosbox_rig.run(scenario)
    checks.status(result, "RUN", exit_status)
    if kind == "file":
        checks.equal(result.files.get("RANDOM"), KEPT if kept else None, "the file RANDOM")
    else:
        checks.true("RANDOM" in result.dirs, "the directory RANDOM is gone")
        checks.equal(result.files.get("RANDOM/INSIDE.TXT"), KEPT, "the file in RANDOM")
