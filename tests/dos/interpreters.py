"""What each system's command interpreter writes around the program, by its nature: DOSBox's
built-in one, FreeCOM on FreeDOS, SvarCOM on Enhanced DR-DOS."""

import rig


def command_output(output: bytes) -> bytes:
    """What standard output gets from one /C command that writes OUTPUT: SvarCOM begins every
    /C command with an empty line."""
    return (b"\r\n" if rig.system() == "edrdos" else b"") + output


def copy_report(source: bytes, name: bytes, output: bytes, current: bytes = b"C:\\") -> bytes:
    """What COPY prints for one file copied from SOURCE\\NAME to OUTPUT (a name in CURRENT)."""
    system = rig.system()
    if system == "dosbox":
        return b" " + name + b"\r\n   1 File(s) copied.\r\n"
    if system == "freedos":
        return source + b"\\" + name + b" =>> " + output + b"\r\n"
    target = output if b":" in output else current + output
    return source + b"\\" + name + b" > " + target + b"\r\n1 file(s) copied\r\n"


def copy_screen_rows(first: int, source: str, name: str, output: str) -> dict:
    """The rows, from FIRST, that COPY's report takes on the screen."""
    lines = copy_report(source.encode(), name.encode(), output.encode()).decode().split("\r\n")[:-1]
    return {first + n: text for n, text in enumerate(lines)}


def real_interpreter() -> str:
    """Where the system's own interpreter lies (PROBE runs it, as PROBECMD or by default)."""
    return {"dosbox": "Z:\\COMMAND.COM", "freedos": "D:\\FREEDOS\\COMMAND.COM",
            "edrdos": "D:\\SVARDOS\\COMMAND.COM"}[rig.system()]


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


def job_rows(source: str, name: str, output: str) -> list:
    """The console rows that a job's two commands leave: the listing, redirected, then COPY."""
    return screen_rows(command_output(b"") + command_output(
        copy_report(source.encode(), name.encode(), output.encode())))


def missing_folder_listing() -> bytes:
    """What `DIR FOLDER\\*.* /b` writes to standard output when FOLDER does not exist: SvarCOM
    its error text, which so becomes a line of the listing; the others nothing."""
    return b"Path not found\r\n" if rig.system() == "edrdos" else b""


def tail_tab() -> bytes:
    """What a tab in a batch line's command tail reaches the program as: SvarCOM turns it into
    a blank."""
    return b" " if rig.system() == "edrdos" else b"\t"


def copy_of_many_words(file: bytes, words: list) -> tuple:
    """What "copy FILE WORDS..." prints when no word but the last names a file, and the file it
    leaves with FILE's bytes: DOSBox's COPY copies FILE to the last word, reports the next word
    missing and keeps the copy; FreeCOM copies each word but the last to it in turn and, one
    missing, keeps nothing; SvarCOM takes no more than two words."""
    system = rig.system()
    if system == "dosbox":
        name = file.rpartition(b"\\")[2]
        return b" " + name + b"\r\nFile " + words[0] + b" not found.\r\n", words[-1]
    if system == "freedos":
        return file + b" =>> " + words[-1] + b"\r\n", None
    return b"Invalid syntax\r\n", None


def resizes_at_start() -> int:
    """How often the interpreter resizes its own block (AH=4Ah) as it starts for a /C command:
    FreeCOM twice, the others once."""
    return 2 if rig.system() == "freedos" else 1
