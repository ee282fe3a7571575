"""The four roads with standard output redirected: the exact bytes, the status, no listing left.
A job with a name to copy copies it on its first run; one that copies nothing ends with 1."""

import checks
import rig
import probe_log
import program_texts as t
from batch import ONE_SCREEN, quorbel, status, with_comspec
from registry import table

A_SCREEN = ONE_SCREEN["SCR/A.ANS"]

ROADS = {
    "no_arguments": dict(tail="", expected=t.BANNER_LINES),
    "usage_question_mark": dict(tail="?", expected=t.USAGE_ROAD),
    "usage_slash_question_mark": dict(tail="/?", expected=t.USAGE_ROAD),
    "usage_after_blanks": dict(tail="    ?", expected=t.USAGE_ROAD),
    "no_blank": dict(tail="C:\\SCR", expected=t.NO_OUTPUT_ROAD),
    "slash_letter_is_no_usage": dict(tail="/A", expected=t.NO_OUTPUT_ROAD),
    "minus_question_mark_is_no_usage": dict(tail="-?", expected=t.NO_OUTPUT_ROAD),
    "two_question_marks_are_no_usage": dict(tail="??", expected=t.NO_OUTPUT_ROAD),
    "slash_question_mark_and_more_is_no_usage": dict(tail="/?X", expected=t.NO_OUTPUT_ROAD),
    "tab_is_no_separator": dict(tail="C:\\SCR\tOUT.ANS", expected=t.NO_OUTPUT_ROAD),
    "job": dict(tail="C:\\SCR OUT.ANS",
                expected=t.job_road(b"C:\\SCR", b"A.ANS", b"OUT.ANS"), copied="OUT.ANS"),
    "job_lower_case_arrives_upper_cased": dict(
        tail="c:\\scr out.ans", expected=t.job_road(b"C:\\SCR", b"A.ANS", b"OUT.ANS"),
        copied="OUT.ANS"),
    "job_second_blank_stays_in_the_output_name": dict(
        tail="C:\\SCR  OUT.ANS", expected=t.job_road(b"C:\\SCR", b"A.ANS", b" OUT.ANS"),
        copied="OUT.ANS"),
}


def status_of(expected: bytes) -> int:
    """0 once the run did what it was asked: no arguments, usage, a copy; else 1."""
    return 1 if expected == t.NO_OUTPUT_ROAD else 0


@table("roads", ROADS)
def check_road(tail, expected, copied=None):
    result = rig.run(rig.Scenario(
        batch=[quorbel(tail, redirect="OUT.TXT"), status("RUN")], files=ONE_SCREEN))
    checks.output(result, "OUT.TXT", expected)
    checks.status(result, "RUN", status_of(expected))
    checks.no_listing_left(result)
    if copied:
        checks.equal(result.files.get(copied), A_SCREEN, f"{copied} after the job")
    else:
        checks.equal(sorted(n for n in result.files if n.startswith("OUT")), ["OUT.TXT"],
                     "files made by the road")


COMMANDS = {
    # DIR lists nothing for the folder "?": no copy, status 1.
    "question_mark_and_more_is_a_job": dict(tail="? OUT.ANS", commands=[b"DIR ?\\*.* /b>random"],
                                            exit_status=1),
    # DOSBox's COPY takes the last of its words as the target.
    "three_words_give_a_two_word_output_name": dict(
        tail="C:\\SCR OUT.ANS MORE", copied="MORE",
        commands=[b"DIR C:\\SCR\\*.* /b>random", b"copy C:\\SCR\\A.ANS OUT.ANS MORE"],
        exit_status=0),
}


@table("roads.commands", COMMANDS)
def check_commands(tail, commands, exit_status, copied=None):
    """The command lines the interpreter gets, as the probe standing for it saw them."""
    result = rig.run(rig.Scenario(
        batch=[with_comspec("C:\\PROBE.COM", tail, redirect="OUT.TXT"), status("RUN")],
        files=ONE_SCREEN))
    checks.status(result, "RUN", exit_status)
    checks.no_listing_left(result)
    checks.equal([r.tail_text for r in probe_log.records_of(result)],
                 [b"/C " + command for command in commands], "commands run")
    if copied:
        checks.equal(result.files.get(copied), A_SCREEN, f"{copied} after the job")
        checks.true(result.files["OUT.TXT"].endswith(
            t.line() + t.line(b"C" + commands[1][1:])), "the confirmation line")
