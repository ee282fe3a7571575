"""The four roads with standard output redirected: the exact bytes, the status, no listing left.
A job with a name to copy copies it on its first run; one that copies nothing ends with 1."""

import checks
import interpreters
import rig
import probe_log
import program_texts as t
from batch import ONE_SCREEN, quorbel, status, with_comspec
from registry import table

A_SCREEN = ONE_SCREEN["SCR/A.ANS"]


def job_road(output: bytes) -> bytes:
    """The road of a job that copies A.ANS to OUTPUT; COPY takes its target as a word, without
    the blanks before it."""
    copied = interpreters.copy_report(b"C:\\SCR", b"A.ANS", output.lstrip(b" "))
    return (t.BANNER_LINES + interpreters.command_output(b"") + interpreters.command_output(copied)
            + t.line() + t.line(t.confirmation(b"C:\\SCR", b"A.ANS", output)))


def tab_road() -> tuple:
    """A tab between the words is no separator; an interpreter may turn it into a blank on the
    way: the expected bytes, and the copy made."""
    if interpreters.tail_tab() == b"\t":
        return t.NO_OUTPUT_ROAD, None
    return job_road(b"OUT.ANS"), "OUT.ANS"


def job(output: bytes):
    """The expectation of a job that copies A.ANS to OUTPUT, made when the case runs."""
    return lambda: (job_road(output), "OUT.ANS")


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
    "tab_is_no_separator": dict(tail="C:\\SCR\tOUT.ANS", expected=tab_road, needs="listing"),
    "job": dict(tail="C:\\SCR OUT.ANS", expected=job(b"OUT.ANS"), needs="listing"),
    "job_lower_case_arrives_upper_cased": dict(tail="c:\\scr out.ans", expected=job(b"OUT.ANS"),
                                               needs="listing"),
    "job_second_blank_stays_in_the_output_name": dict(
        tail="C:\\SCR  OUT.ANS", expected=job(b" OUT.ANS"), needs="listing"),
}


def status_of(expected: bytes) -> int:
    """0 once the run did what it was asked: no arguments, usage, a copy; else 1."""
    return 1 if expected == t.NO_OUTPUT_ROAD else 0


@table("roads", ROADS)
def check_road(tail, expected):
    """EXPECTED: the bytes of standard output, or what gives them and the copy made."""
    expected, copied = expected() if callable(expected) else (expected, None)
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


def question_mark_commands() -> dict:
    """DIR lists nothing for the folder "?": no copy, status 1. SvarCOM lists its error text,
    which is copied then, by a command of more words than its COPY takes: status 0."""
    listed = interpreters.missing_folder_listing()[:-2]
    if not listed:
        return dict(commands=[b"DIR ?\\*.* /b>random"], exit_status=1)
    return dict(commands=[b"DIR ?\\*.* /b>random", b"copy ?\\" + listed + b" OUT.ANS"],
                exit_status=0)


def three_words_commands() -> dict:
    return dict(commands=[b"DIR C:\\SCR\\*.* /b>random", b"copy C:\\SCR\\A.ANS OUT.ANS MORE"],
                exit_status=0, copied=True)


COMMANDS = {
    "question_mark_and_more_is_a_job": dict(tail="? OUT.ANS", expected=question_mark_commands),
    "three_words_give_a_two_word_output_name": dict(tail="C:\\SCR OUT.ANS MORE",
                                                    expected=three_words_commands),
}


@table("roads.commands", COMMANDS, needs="listing")
def check_commands(tail, expected):
    """The command lines the interpreter gets, as the probe standing for it saw them; a copy
    command's output and what COPY made of its words."""
    check_commands_seen(tail, **expected())


def check_commands_seen(tail, commands, exit_status, copied=False):
    result = rig.run(rig.Scenario(
        batch=[with_comspec("C:\\PROBE.COM", tail, redirect="OUT.TXT"), status("RUN")],
        files=ONE_SCREEN))
    checks.status(result, "RUN", exit_status)
    checks.no_listing_left(result)
    checks.equal([r.tail_text for r in probe_log.records_of(result)],
                 [b"/C " + command for command in commands], "commands run")
    if len(commands) > 1:
        words = commands[1].split(b" ")[1:]
        report, made = interpreters.copy_of_many_words(words[0], words[1:])
        checks.output(result, "OUT.TXT", t.BANNER_LINES + interpreters.command_output(b"")
                      + interpreters.command_output(report) + t.line()
                      + t.line(b"C" + commands[1][1:]))
        if copied:
            checks.equal({n: result.files[n] for n in ("OUT.ANS", "MORE") if n in result.files},
                         {made.decode(): A_SCREEN} if made else {}, "files COPY made")
