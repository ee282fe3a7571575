"""Pieces of the scenario batch files, and the small fixtures the cases share."""

import rig


def quorbel(tail: str = "", redirect: str = None) -> str:
    command = f"QUORBEL {tail}" if tail else "QUORBEL"
    # No blank before ">": FreeCOM and SvarCOM hand it to the program as the tail's last byte.
    return f"{command}>{redirect}" if redirect else command


def with_comspec(comspec: str, tail: str = "", redirect: str = None) -> str:
    """QUORBEL run with COMSPEC set for it alone: SvarCOM reloads itself from COMSPEC after every
    program, so a batch file that set it to a stand-in would stop there."""
    return quorbel(tail, redirect).replace("QUORBEL", f"C:\\WITHENV COMSPEC={comspec} C:\\QUORBEL.COM", 1)


def clocked(time: tuple, tail: str = "", redirect: str = None) -> str:
    """QUORBEL run by CLOCK, which answers TIME (hours, minutes, seconds, hundredths) to every
    question for the time of day."""
    return quorbel(tail, redirect).replace("QUORBEL", "CLOCK {} {} {} {} C:\\QUORBEL.COM"
                                           .format(*time), 1)


def status(name: str) -> str:
    """Records the ERRORLEVEL as NAME (Result.statuses): through ST.BAT where CALL keeps it,
    else from the interpreter's variable."""
    read_by = rig.interpreter().errorlevel_read_by
    if read_by == "variable":
        return f"echo %ERRORLEVEL%>C:\\{name}.ST"
    if read_by == "call":
        return f"call C:\\ST.BAT C:\\{name}"
    raise ValueError(f"no way to read ERRORLEVEL by {read_by!r}")


def dump(name: str) -> str:
    """Records the screen as NAME (Result.screens)."""
    return f"C:\\SCRDUMP C:\\{name}.SCR"


def screen_files(names, folder: str = "SCR") -> dict:
    """A directory of screens, each with its own content."""
    return {f"{folder}/{name}": f"\x1b[2J screen {name} \x1b[0m\r\n".encode() for name in names}


def nested_folder(length: int) -> str:
    """A path of folders, C:\\XXXXXXXX\\..., exactly LENGTH characters long."""
    path, letter = "C:", 0
    while len(path) < length:
        left = length - len(path) - 1         # for this name and those after it
        room = 7 if left == 9 else min(8, left)  # never leave one character over
        path += "\\" + chr(ord("A") + letter) * room
        letter += 1
    assert len(path) == length, path
    return path


ONE_SCREEN = screen_files(["A.ANS"])
FOUR_SCREENS = screen_files(["CHESS.ANS", "RAIN.ANS", "SUNSET.ANS", "WELCOME.ANS"])

