"""Pieces of the scenario batch files, and the small fixtures the cases share."""

import struct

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


def draws(time: tuple, lines: int):
    """The draws, from 1 to the line count, of a job seeded at TIME on a listing of LINES lines;
    the line count is one more than the lines, so its last draw stands for no line.

    The seed: the seconds since midnight as a single-precision value, widened to double, the
    XOR of the top two 16-bit words of its pattern in bits 23 to 8 of the state. A draw: one
    step of the 24-bit generator, then 1 + count x state / 2^24."""
    hours, minutes, seconds, hundredths = time
    t = struct.unpack("<f", struct.pack(
        "<f", (((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths) / 100))[0]
    pattern = struct.unpack(">Q", struct.pack(">d", t))[0]
    state = ((pattern >> 48) ^ (pattern >> 32 & 0xFFFF)) << 8
    while True:
        state = (state * 0xFD43FD + 0xC39EC3) % (1 << 24)
        yield 1 + (lines + 1) * state // (1 << 24)


def drawn_line(time: tuple, lines: int) -> int:
    """The line (from 1) a job seeded at TIME picks of LINES: a draw one past the last line is
    drawn again."""
    return next(d for d in draws(time, lines) if d <= lines)


def time_where(wanted, after: tuple = (10, 0, 0, 0)) -> tuple:
    """The first time from AFTER on, a hundredth apart, for which WANTED(time) holds."""
    hours, minutes, seconds, hundredths = after
    for step in range(100000):
        at = hundredths + step
        time = (hours, minutes + (seconds + at // 100) // 60, (seconds + at // 100) % 60,
                at % 100)
        if wanted(time):
            return time
    raise ValueError("no such time")


def time_drawing(line: int, lines: int) -> tuple:
    """A time at which a job picks LINE of LINES."""
    return time_where(lambda time: drawn_line(time, lines) == line)


def status(name: str) -> str:
    """Records the ERRORLEVEL as NAME (Result.statuses). FreeCOM's CALL sets ERRORLEVEL to 0
    before the called batch file runs, but it has the variable %ERRORLEVEL%."""
    if rig.system() == "freedos":
        return f"echo %ERRORLEVEL%>C:\\{name}.ST"
    return f"call C:\\ST.BAT C:\\{name}"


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

