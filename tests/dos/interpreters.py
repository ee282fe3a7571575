"""What the current system's command interpreter writes around the program, from its record, and
the screen rows that makes."""

import rig


def command_output(output: bytes) -> bytes:
    """What standard output gets from one /C command that writes OUTPUT."""
    return rig.interpreter().command_output_prefix + output


def copy_report(source: bytes, name: bytes, output: bytes, current: bytes = b"C:\\") -> bytes:
    """What COPY prints for one file copied from SOURCE\\NAME to OUTPUT (a name in CURRENT)."""
    return rig.interpreter().copy_report(source, name, output, current)


def copy_of_many_words(file: bytes, words: list) -> tuple:
    """What "copy FILE WORDS..." prints when no word but the last names a file, and the word it
    leaves a copy of FILE at (None: no copy)."""
    return rig.interpreter().copy_of_many_words(file, words)


def real_interpreter() -> str:
    """Where the system's own interpreter lies (PROBE runs it, as PROBECMD or by default)."""
    return rig.interpreter().path


def missing_folder_listing() -> bytes:
    """What `DIR FOLDER\\*.* /b` writes to standard output when FOLDER does not exist."""
    return rig.interpreter().missing_folder_listing


def tail_tab() -> bytes:
    """What a tab in a batch line's command tail reaches the program as."""
    return rig.interpreter().tail_tab


def resizes_at_start() -> int:
    """How often the interpreter resizes its own block (AH=4Ah) as it starts for a /C command."""
    return rig.interpreter().resizes_at_start


def screen_rows(text: bytes, columns: int = 80) -> list:
    """The rows that TEXT (lines ending in CR LF) takes when DOS writes it to the console: past
    the last column a line goes on at the next row, so one that fills its row leaves an empty
    row after it."""
    rows = []
    for line in text.decode("cp437").split("\r\n")[:-1]:
        rows += [line[start:start + columns] for start in range(0, len(line), columns)] or [""]
        if line and len(line) % columns == 0:
            rows.append("")
    return rows


def copy_screen_rows(first: int, source: str, name: str, output: str) -> dict:
    """The rows, from FIRST, that COPY's report takes on the screen."""
    lines = copy_report(source.encode(), name.encode(), output.encode()).decode().split("\r\n")[:-1]
    return {first + n: text for n, text in enumerate(lines)}


def job_rows(source: str, name: str, output: str) -> list:
    """The console rows that a job's two commands leave: the listing, redirected, then COPY."""
    return screen_rows(command_output(b"") + command_output(
        copy_report(source.encode(), name.encode(), output.encode())))
