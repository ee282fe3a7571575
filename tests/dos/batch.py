"""Pieces of the scenario batch files, and the small fixtures the cases share."""


def quorbel(tail: str = "", redirect: str = None, program: str = "QUORBEL") -> str:
    command = f"{program} {tail}" if tail else program
    return f"{command} > {redirect}" if redirect else command


def status(name: str) -> str:
    """Records the ERRORLEVEL as NAME (Result.statuses)."""
    return f"call C:\\ST.BAT C:\\{name}"


def dump(name: str) -> str:
    """Records the screen as NAME (Result.screens)."""
    return f"C:\\SCRDUMP C:\\{name}.SCR"


def screen_files(names, folder: str = "SCR") -> dict:
    """A directory of screens, each with its own content."""
    return {f"{folder}/{name}": f"\x1b[2J screen {name} \x1b[0m\r\n".encode() for name in names}


ONE_SCREEN = screen_files(["A.ANS"])
FOUR_SCREENS = screen_files(["CHESS.ANS", "RAIN.ANS", "SUNSET.ANS", "WELCOME.ANS"])
