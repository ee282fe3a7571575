"""QUORBEL.COM's own texts, and what the interpreter writes around them, as bytes."""

import re

import interpreters

BANNER = b"Quorbel v3.03    by QXV"
USAGE = b"Quorbel \\path\\to\\dir\\holding\\ansis picked-filename"
NO_OUTPUT_NAME = b"No Output filename"
VERSION_REPORT = b"\r\nrun-time error R6004\r\n- DOS 2.10 or later required"
KEY_PROMPT = b"Hit any key to return to system"

# Colours: the attribute bytes on black.
BANNER_COLOUR = 0x0D
USAGE_COLOUR = 0x03
CONFIRMATION_COLOUR = 0x0A


def line(text: bytes = b"") -> bytes:
    return text + b"\r\n"


def plain(text: bytes) -> bytes:
    """A text as print line writes it to a file: each CR or LF inside it as CR LF."""
    return re.sub(rb"[\r\n]", b"\r\n", text)


# What every road prints first: an empty line, the banner line, an empty line.
BANNER_LINES = line() + line(BANNER) + line()
USAGE_ROAD = BANNER_LINES + line() + line(USAGE) + line()
NO_OUTPUT_ROAD = BANNER_LINES + line(NO_OUTPUT_NAME)


def confirmation(source: bytes, name: bytes, output: bytes) -> bytes:
    return b"Copy " + source + b"\\" + name + b" " + output


def job_road(source: bytes, name: bytes, output: bytes) -> bytes:
    """The redirected output of a job that copied NAME, the interpreter's lines included."""
    return (BANNER_LINES + interpreters.command_output(b"")
            + interpreters.command_output(interpreters.copy_report(source, name, output)) + line()
            + line(confirmation(source, name, output)))


def full_report(text: bytes, address: bytes) -> bytes:
    return (b"\r\n" + text + b" in line No line number in module QUORBEL  at address "
            + address + b"\r\n")
