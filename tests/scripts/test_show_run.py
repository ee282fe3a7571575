#!/usr/bin/env python3
"""The host side of scripts/try and scripts/demo: the DOS name given for the output, and the screen
as the terminal shows it."""
import sys
import unittest
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent.parent.parent / "scripts" / "lib"))

import screen_picture  # noqa: E402
import show_run  # noqa: E402

WHITE, ON_BLUE = 0x07, 0x17


class DosName(unittest.TestCase):
    def test_names_dos_writes_as_asked_are_upper_cased(self):
        for name, dos in {"LOGON.ANS": "LOGON.ANS", "logon.ans": "LOGON.ANS", "Bye.Asc": "BYE.ASC",
                          "README": "README", "12345678.123": "12345678.123", "A_1-$.~X": "A_1-$.~X"}.items():
            with self.subTest(name=name):
                self.assertEqual(show_run.dos_name(name), dos)

    def test_names_dos_would_write_otherwise_are_refused(self):
        for name in ("123456789.ANS", "LOGON.ANSI", "two words.ans", "a.b.c", "LOGON.", ".ANS", "",
                     "café.ans", "straße.ans", "A+B.ANS", "A*.ANS"):
            with self.subTest(name=name), self.assertRaises(ValueError):
                show_run.dos_name(name)


def row(text, attribute=WHITE):
    return [(ord(c), attribute) for c in text]


class TerminalText(unittest.TestCase):
    # 4 x 4 cells: a row with blanks after its text, a blank on blue (seen), two blank rows at the end.
    CELLS = row("AB  ") + row("C  ") + row(" ", ON_BLUE) + row("    ") + [(0, WHITE)] * 4

    def test_blanks_at_row_ends_and_blank_rows_at_the_end_are_left_out(self):
        self.assertEqual(screen_picture.terminal_text(self.CELLS, 4, 4),
                         "\x1b[37;40mAB\x1b[0m\n\x1b[37;40mC  \x1b[37;44m \x1b[0m\n")

    def test_a_blank_row_between_written_rows_stays(self):
        cells = row("    ") + row("X   ")
        self.assertEqual(screen_picture.terminal_text(cells, 4, 2), "\n\x1b[37;40mX\x1b[0m\n")

    def test_the_full_screen_keeps_every_cell(self):
        lines = screen_picture.terminal_text(self.CELLS, 4, 4, full_screen=True).split("\n")
        self.assertEqual(lines[:2], ["\x1b[37;40mAB  \x1b[0m", "\x1b[37;40mC  \x1b[37;44m \x1b[0m"])
        self.assertEqual(lines[2:], ["\x1b[37;40m    \x1b[0m"] * 2 + [""])


if __name__ == "__main__":
    unittest.main()
