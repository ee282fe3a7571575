"""Pieces of the scenario batch files, and the small fixtures the cases share."""


def quorbel(tail: str = "", redirect: str = None) -> str:
    command = f"QUORBEL {tail}" if tail else "QUORBEL"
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


def until_copied(attempt: list, copied: str = "C:\\OUT.ANS", attempts: int = 12,
                 label: str = "copied") -> list:
    """Repeats ATTEMPT, a tick apart, until it has made COPIED. A draw may fall one past the
    listing's last line, and the job may then pick no name and copy nothing; a later tick
    gives another draw. ATTEMPT should start by removing what it checks."""
    lines = []
    for _ in range(attempts):
        lines += [*attempt, f"if exist {copied} goto {label}", "WAIT"]
    return lines + [f":{label}"]


def fresh(*names: str) -> list:
    """Lines that remove the named files if they are there, quietly."""
    return [f"if exist {name} del {name}" for name in names]
