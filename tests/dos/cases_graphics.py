"""Started in a graphics mode, the program prints through the BIOS teletype service, in colour,
and leaves text video memory alone; in a text mode it writes the screen itself, as before."""

import checks
import rig
import program_texts as t
from batch import ONE_SCREEN, status
from registry import table

LOG_NAME, PLAY_NAME = "TTY.LOG", "TTYPLAY.LOG"
SNAPSHOT = 16384  # bytes of B800:0000 kept before and after the run


def teletype_log(result, name: str = LOG_NAME):
    """The teletype calls (character, colour, page) and B800h before and after."""
    data = result.files.get(name)
    checks.true(data is not None and data[:2] == b"TL", f"no {name} from TTYLOG")
    count = int.from_bytes(data[2:4], "little")
    before, after = data[4:4 + SNAPSHOT], data[4 + SNAPSHOT:4 + 2 * SNAPSHOT]
    calls = data[4 + 2 * SNAPSHOT:]
    return [tuple(calls[i:i + 3]) for i in range(0, 3 * count, 3)], before, after


def lines_in_colour(*lines):
    """The teletype calls that print LINES, each (text, colour), with CR LF after each: the
    characters and, for each but CR and LF (whose colour does not show), the colour."""
    calls = []
    for text, colour in lines:
        calls += [(c, colour) for c in text] + [(13, None), (10, None)]
    return calls


USAGE = lines_in_colour((b"", 13), (t.BANNER, 13), (b"", 13), (b"", 13), (t.USAGE, 3), (b"", 3))
JOB = lines_in_colour((b"", 13), (t.BANNER, 13), (b"", 13), (b"", 13),
                      (t.confirmation(b"C:\\SCR", b"A.ANS", b"OUT.ANS"), 10))

# How B800h can be checked: in modes 12h and 13h DOSBox leaves B000h-BFFFh plain memory, so it
# must be as it was; in the CGA modes it is the picture, so it must be what the same teletype
# calls draw on a fresh screen of that mode.
STARTS = {
    "mode_12h_usage": dict(mode=0x12, tail="?", calls=USAGE, b800="untouched"),
    "mode_13h_usage": dict(mode=0x13, tail="?", calls=USAGE, b800="untouched"),
    "mode_12h_job": dict(mode=0x12, tail="C:\\SCR OUT.ANS", calls=JOB, b800="untouched",
                         needs="listing"),
    "mode_13h_job": dict(mode=0x13, tail="C:\\SCR OUT.ANS", calls=JOB, b800="untouched",
                         needs="listing"),
    "cga_mode_4_usage": dict(mode=4, tail="/?", calls=USAGE, b800="drawn"),
    "cga_mode_6_usage": dict(mode=6, tail="?", calls=USAGE, b800="drawn"),
    # Text modes: the program's own cells, no teletype.
    "text_mode_3_usage": dict(mode=3, tail="?", calls=[], b800="written"),
}


@table("graphics.start", STARTS)
def check_start(mode, tail, calls, b800):
    run = [f"TEXTMODE {mode}", f"TTYLOG C:\\QUORBEL.COM {tail}", status("RUN")]
    job = " " in tail
    batch = list(run)
    if b800 == "drawn":
        batch += [f"TEXTMODE {mode}", "TTYLOG /P"]
    result = rig.run(rig.Scenario(batch=batch, files=ONE_SCREEN,
                                                machine="vgaonly"))
    checks.status(result, "RUN", 0)
    if job:
        checks.equal(result.files.get("OUT.ANS"), ONE_SCREEN["SCR/A.ANS"], "OUT.ANS")
    got, before, after = teletype_log(result)
    checks.equal(bytes(c for c, _, _ in got), bytes(c for c, _ in calls),
                 "characters through the teletype service")
    checks.equal([(c, bl) for (c, bl, _), (_, want) in zip(got, calls) if want is not None],
                 [(c, want) for c, want in calls if want is not None],
                 "characters and their colours through the teletype service")
    checks.equal({page for _, _, page in got}, {0} if calls else set(), "pages written to")
    if b800 == "untouched":
        checks.true(after == before, "B800h changed while the program ran")
    elif b800 == "drawn":
        _, _, replayed = teletype_log(result, PLAY_NAME)
        checks.true(after != before, "nothing was drawn")
        checks.true(after == replayed, "the screen shows more than the teletype calls drew")
    else:
        checks.true(after != before, "no text was written to B800h")
