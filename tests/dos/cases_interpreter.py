"""Running the interpreter: which COMSPEC, what it is handed (tail, FCBs, memory, Ctrl-Break,
vectors, cursor), and what the program takes back (Ctrl-Break setting, display); the vectors
the program itself runs with. COMSPEC is set for the program alone (WITHENV, ENVRUN): FreeCOM
reads its texts from the file COMSPEC names, SvarCOM reloads itself from it."""

import cases_report
import checks
import interpreters
import rig
import probe_log
import program_texts as t
from batch import ONE_SCREEN, dump, status, with_comspec
from cases_memory import resident_paragraphs, symbol_offset
from registry import case, table

BANNER = t.BANNER.decode()
JOB = "C:\\SCR OUT.ANS"
LISTING = b"DIR C:\\SCR\\*.* /b>random"
COPY = b"copy C:\\SCR\\A.ANS OUT.ANS"
PROBE = "C:\\PROBE.COM"
PROBE_AT_ROOT = "copy C:\\PROBE.COM C:\\COMMAND.COM > NUL"
SILENT_SCREEN = {1: (BANNER, t.BANNER_COLOUR)}
REAL_AT_ROOT = object()  # a setup line made when the case runs: real_interpreter_at_root()


def real_interpreter_at_root() -> str:
    return f"copy {interpreters.real_interpreter()} C:\\COMMAND.COM > NUL"


def job_screen() -> tuple:
    """The rows a job on the console leaves, and the cursor after them: the banner, what the
    interpreter writes for the two commands, an empty line and the confirmation."""
    rows = {1: (BANNER, t.BANNER_COLOUR)}
    commands = interpreters.job_rows("C:\\SCR", "A.ANS", "OUT.ANS")
    rows.update({3 + n: text for n, text in enumerate(commands)})
    confirmation = 3 + len(commands) + 1
    rows[confirmation] = ("Copy C:\\SCR\\A.ANS OUT.ANS", t.CONFIRMATION_COLOUR)
    return rows, (confirmation + 1, 0)


def user_break_off() -> list:
    """Batch lines that leave the user's Ctrl-Break checking off: a kernel may start with it on
    (FreeDOS does); where the interpreter has no BREAK command (DOSBox's) it starts off."""
    return ["break off"] if rig.interpreter().break_command else []


def environment(*entries: bytes) -> bytes:
    """An environment of ENTRIES; PROBECMD names the interpreter for the probe to run."""
    probe_command = b"PROBECMD=" + interpreters.real_interpreter().encode()
    return b"".join(entry + b"\0" for entry in (*entries, probe_command)) + b"\0"


# REAL_AT_ROOT: the system's own interpreter copied to C:\COMMAND.COM; ENV's entries, PROBECMD
# added.
INTERPRETERS = {
    "missing_falls_back_to_root_command_com": dict(setup=[PROBE_AT_ROOT], env=(),
                                                   probed=True, done=True, needs="listing"),
    "missing_and_no_root_command_com": dict(setup=[], env=(), probed=False, done=False),
    "empty": dict(setup=[PROBE_AT_ROOT], env=(b"COMSPEC=",), probed=False, done=False),
    "wrong": dict(setup=[PROBE_AT_ROOT], env=(b"COMSPEC=C:\\NONE.COM",), probed=False,
                  done=False),
    "lower_case_name_not_used": dict(setup=[REAL_AT_ROOT], env=(b"comspec=C:\\PROBE.COM",),
                                     probed=False, done=True, needs="listing"),
    "longer_name_not_used": dict(setup=[REAL_AT_ROOT], env=(b"XCOMSPEC=C:\\PROBE.COM",),
                                 probed=False, done=True, needs="listing"),
    "first_of_two_used": dict(setup=[], env=(b"COMSPEC=C:\\PROBE.COM", b"COMSPEC=C:\\NONE.COM"),
                              probed=True, done=True, needs="listing"),
}


@table("interpreter.comspec", INTERPRETERS)
def check_comspec(setup, env, probed, done):
    """On the console, in the environment ENV: the job done through the named interpreter
    (status 0), or, when no interpreter starts, a silent end with status 1 and the screen and
    cursor as the banner left them."""
    setup = [real_interpreter_at_root() if line is REAL_AT_ROOT else line for line in setup]
    result = rig.run(rig.Scenario(
        batch=[*setup, "cls", dump("BEFORE"), f"ENVRUN C:\\ENV.DAT C:\\QUORBEL.COM {JOB}",
               status("RUN"), dump("AFTER")],
        files=dict(ONE_SCREEN, **{"ENV.DAT": environment(*env)})))
    checks.status(result, "RUN", 0 if done else 1)
    checks.no_listing_left(result)
    after = result.screens["AFTER"]
    rows, cursor = job_screen() if done else (SILENT_SCREEN, (3, 0))
    checks.rows(after, rows)
    checks.cursor(after, cursor, result.screens["BEFORE"].cursor_shape)
    checks.equal(result.files.get("OUT.ANS"), ONE_SCREEN["SCR/A.ANS"] if done else None,
                 "OUT.ANS")
    tails = [r.tail_text for r in probe_log.records_of(result)]
    checks.equal(tails, [b"/C " + LISTING, b"/C " + COPY] if probed else [],
                 "commands the probe ran")


def copy_fcb2() -> bytes:
    """Drive, name and extension in FCB 2 of "copy C:\\SCR\\A.ANS OUT.ANS" after the three
    AH=29h parses: DOSBox's parse takes backslashes into the name, so the second parse takes
    the whole path and the third OUT.ANS; a real kernel's stops at the first backslash, where
    the third parse, which skips no separator, finds no name."""
    return b"\0OUT     ANS" if rig.kernel().name_parse_takes_backslashes else b"\0           "


@case("interpreter.probe_sees_tail_fcbs_memory_and_break", needs="listing")
def check_hand_over():
    """The probe alone is started as the program is, by WITHENV, so that both find the same
    memory beneath them."""
    result = rig.run(rig.Scenario(batch=[
        *user_break_off(), "set PROBEDO=X", f"WITHENV COMSPEC={PROBE} {PROBE}",
        "ren C:\\PROBE.LOG ALONE.LOG", "set PROBEDO=", with_comspec(PROBE, JOB), status("RUN")],
        files=ONE_SCREEN))
    checks.status(result, "RUN", 0)
    (alone,) = probe_log.parse(result.files["ALONE.LOG"])
    listing, copy = probe_log.records_of(result)
    for record, command in ((listing, LISTING), (copy, COPY)):
        what = f"for {command.decode()}"
        checks.equal(record.tail[:len(command) + 5],
                     bytes([len(command) + 3]) + b"/C " + command + b"\r", f"command tail {what}")
        # The three parses fill drive, name and extension; the rest of a block is not set.
        checks.equal((record.fcb1[:12], record.fcb2[:12]),
                     (record.parsed_fcb1[:12], record.parsed_fcb2[:12]), f"the two FCBs {what}")
        checks.equal(record.break_on, False, f"Ctrl-Break checking {what}")
        checks.equal(record.parent_block, resident_paragraphs(),
                     f"paragraphs QUORBEL keeps {what}")
        # The interpreter's block and its copy of the environment are what the probe alone had
        # for both, less QUORBEL's block and its copy of the environment, which holds the same
        # entries as the interpreter's (each block with its header paragraph). The probe alone
        # has one entry more, PROBEDO, which a real kernel's copy makes larger.
        checks.equal((alone.block + alone.environment_block)
                     - (record.block + record.environment_block),
                     record.parent_block + 1 + record.environment_block + 1,
                     f"paragraphs the interpreter gets {what}, against {alone.block} alone")
    checks.equal(copy.fcb2[:12], copy_fcb2(), "FCB 2 of the copy command")


BREAK_SETTINGS = {
    "off_stays_off": dict(user_on=False, command_sets_on=False, seen=[False, False], after=False),
    "on_handed_over_and_put_back": dict(user_on=True, command_sets_on=False, seen=[True, True],
                                        after=True),
    "switched_on_by_a_command_is_kept": dict(user_on=False, command_sets_on=True,
                                             seen=[False, True], after=True),
}


@table("interpreter.break", BREAK_SETTINGS, needs="listing")
def check_break(user_on, command_sets_on, seen, after):
    before = ["set PROBEDO=BX", "PROBE", "del C:\\PROBE.LOG"] if user_on else user_break_off()
    during = "set PROBEDO=B" if command_sets_on else "set PROBEDO="
    result = rig.run(rig.Scenario(batch=[
        *before, during, with_comspec(PROBE, JOB, redirect="OUT.TXT"), status("RUN"),
        "set PROBEDO=X", "PROBE"],
        files=ONE_SCREEN))
    checks.status(result, "RUN", 0)
    records = probe_log.records_of(result)
    checks.equal([r.tail_text for r in records], [b"/C " + LISTING, b"/C " + COPY, b""],
                 "runs of the probe")
    checks.equal([r.break_on for r in records], seen + [after],
                 "Ctrl-Break checking during the listing, the copy, and after the program")


CONFIRMATION = ("Copy C:\\SCR\\A.ANS OUT.ANS", t.CONFIRMATION_COLOUR)
CONFIRMED_AT_TOP = {1: CONFIRMATION}


def copy_overwritten() -> dict:
    """The rows after the copy command, which wrote from row 3, once the program has gone on at
    its own cursor there: an empty line, then the confirmation, as long as any row of COPY's
    report it covers."""
    report = interpreters.copy_report(b"C:\\SCR", b"A.ANS", b"OUT.ANS")
    copied = interpreters.screen_rows(interpreters.command_output(report))
    return {1: (BANNER, t.BANNER_COLOUR), **{3 + n: text for n, text in enumerate(copied)},
            4: CONFIRMATION}


DISPLAY_CHANGES = {
    # Another mode, rows or adapter: the display is set up again, cleared, output at the top.
    "video_mode_40_columns": dict(action="A", rows=CONFIRMED_AT_TOP, cursor=(2, 0),
                                  handed=[(3, 0), (0, 0)]),
    "rows_50": dict(action="R", rows=CONFIRMED_AT_TOP, cursor=(2, 0), handed=[(3, 0), (0, 0)]),
    "display_adapter_in_the_equipment_byte": dict(action="E", rows=CONFIRMED_AT_TOP,
                                                  cursor=(2, 0), handed=[(3, 0), (0, 0)]),
    # Only another page: the console's page is shown again and output goes on at the console's
    # own cursor, over what the copy command wrote.
    "displayed_page": dict(action="P", rows=copy_overwritten, cursor=(5, 0),
                           handed=[(3, 0), (3, 0)]),
}


@table("interpreter.display_changed_by_a_command", DISPLAY_CHANGES, needs="listing")
def check_display_change(action, rows, cursor, handed):
    """After each command the probe changes the display; the program takes its own back."""
    rows = rows() if callable(rows) else rows
    result = rig.run(rig.Scenario(batch=[
        f"set PROBEDO={action}", dump("BEFORE"), with_comspec(PROBE, JOB), status("RUN"),
        dump("AFTER")], files=ONE_SCREEN))
    checks.status(result, "RUN", 0)
    before, after = result.screens["BEFORE"], result.screens["AFTER"]
    checks.equal((after.mode, after.columns, after.rows, after.page, after.equipment),
                 (3, 80, 25, 0, before.equipment),
                 "video mode, columns, rows, page and equipment byte")
    checks.rows(after, rows)
    checks.cursor(after, cursor, before.cursor_shape)
    checks.equal([r.cursor for r in probe_log.records_of(result)], handed,
                 "cursor handed to the listing and the copy command")
    checks.equal(result.files.get("OUT.ANS"), ONE_SCREEN["SCR/A.ANS"], "OUT.ANS")


def own_vectors(segment: int) -> dict:
    """The vectors 00h, 04h, 23h and 24h pointing at the program's handlers, loaded at SEGMENT."""
    fault = (segment, symbol_offset("fault_handler"))
    return {0x00: fault, 0x04: fault, 0x23: (segment, symbol_offset("break_handler")),
            0x24: (segment, symbol_offset("critical_handler"))}


@case("interpreter.vectors_handed_over_and_put_back", needs="listing")
def check_vectors():
    result = rig.run(rig.Scenario(batch=[
        "set PROBEDO=X", "PROBE", "ren C:\\PROBE.LOG ALONE.LOG", "set PROBEDO=",
        with_comspec(PROBE, JOB, redirect="OUT.TXT"), status("RUN"), "set PROBEDO=X", "PROBE"],
        files=ONE_SCREEN))
    checks.status(result, "RUN", 0)
    (before,) = probe_log.parse(result.files["ALONE.LOG"])
    listing, copy, after = probe_log.records_of(result)
    # Divide error, overflow and critical error are the system's while a command runs; the
    # break action stays the program's own until it ends.
    for record, what in ((listing, "the listing command"), (copy, "the copy command")):
        for number in (0x00, 0x04, 0x24):
            checks.equal(record.vectors[number], before.vectors[number],
                         f"vector {number:02X}h while {what} runs")
        checks.equal(record.vectors[0x23], own_vectors(listing.parent_psp)[0x23],
                     f"vector 23h while {what} runs")
    checks.equal(after.vectors, before.vectors, "vectors after the program")


MOMENTS = {
    # The time of day is asked once, right after the banner lines, on every road.
    "at_the_seed": dict(call="2C", report=False, cursor=(3, 0), needs="listing"),
    # The listing on a CD-ROM cannot be deleted: a full report after the copy, then the prompt,
    # written through DOS, which moves the cursor as it goes.
    "at_the_key_prompt_of_a_full_report": dict(call="0C", report=True, cursor=None,
                                               needs="listing"),
}


@table("interpreter.while_the_program_runs", MOMENTS)
def check_while_running(call, report, cursor):
    """With the user's Ctrl-Break checking on, at the program's first int 21h call with
    AH=CALL, SNAP finds every one of the four vectors on the program's own handler, in the
    segment it was loaded at (the probe, as the interpreter of its job, tells which), the
    cursor hidden (at the console's cursor) and checking off; after the program the probe finds
    the vectors and the checking as they were."""
    run = f"C:\\SNAP.COM {call} C:\\SNAP.DAT C:\\QUORBEL.COM {JOB}"
    if report:
        run = f"C:\\KEYFEED.COM +1:1C0D {run}"
    batch = ["set PROBEDO=BX", "C:\\PROBE", "copy C:\\PROBE.LOG C:\\ALONE.LOG > NUL",
             "del C:\\PROBE.LOG", "set PROBEDO=", f"C:\\WITHENV COMSPEC={PROBE} {run}",
             status("RUN"), "set PROBEDO=X", "C:\\PROBE"]
    if report:
        result = cases_report.on_cd_rom(batch, files=ONE_SCREEN, listing=b"A.ANS\r\n")
    else:
        result = rig.run(rig.Scenario(batch=batch, files=ONE_SCREEN))
    checks.status(result, "RUN", 255 if report else 0)
    snapshot = result.files.get("SNAP.DAT", b"")
    checks.equal(snapshot[:2], b"SN", f"a note of the machine at AH={call}h")
    words = [int.from_bytes(snapshot[at:at + 2], "little") for at in range(2, 24, 2)]
    (before,) = probe_log.parse(result.files["ALONE.LOG"])
    listing, *_, after = probe_log.records_of(result)
    segment = listing.parent_psp
    checks.equal(words[0], segment, f"code segment of the AH={call}h call")
    checks.equal({number: (words[2 + 2 * i], words[1 + 2 * i])
                  for i, number in enumerate((0x00, 0x04, 0x23, 0x24))},
                 own_vectors(segment), f"vectors at AH={call}h")
    shape, position = words[9], words[10]
    checks.true(shape & 0x2000, f"cursor shown ({shape:04X}h) at AH={call}h")
    if cursor:
        checks.equal((position >> 8, position & 0xFF), cursor, f"cursor at AH={call}h")
    checks.equal(snapshot[24], 0, f"Ctrl-Break checking at AH={call}h")
    checks.equal((after.vectors, after.break_on), (before.vectors, True),
                 "vectors and Ctrl-Break checking after the program")
