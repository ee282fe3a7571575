"""A model of the program's random generator, to know a job's pick beforehand: the seed from the
time of day, the draws, and times that draw a given line."""

import struct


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
