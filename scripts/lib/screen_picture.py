"""A text screen (characters and attributes, as in PC video memory) shown in a terminal, or as a
PNG drawn by ansilove from an ANSI file."""
import os
import subprocess
import tempfile

# PC colour number -> ANSI colour number (the PC's order is blue, green, cyan, red ...).
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]


def _sgr(attribute, terminal):
    fg, bg = attribute & 7, (attribute >> 4) & 7
    bright, blink = attribute & 8, attribute & 0x80
    if terminal:
        fg_code = (90 if bright else 30) + PC_TO_ANSI[fg]
        codes = [fg_code, 40 + PC_TO_ANSI[bg]]
    else:
        codes = [0, 30 + PC_TO_ANSI[fg], 40 + PC_TO_ANSI[bg]] + ([1] if bright else [])
    if blink:
        codes.append(5)
    return "\x1b[" + ";".join(str(c) for c in codes) + "m"


def _blank(cell):
    """A cell that shows nothing: a space (or NUL) on black, whatever its foreground."""
    char, attribute = cell
    return char in (0, 32) and attribute & 0x70 == 0


def _used_length(row):
    length = len(row)
    while length and _blank(row[length - 1]):
        length -= 1
    return length


def terminal_text(cells, columns, rows, full_screen=False):
    """The screen as text for a modern terminal: UTF-8 characters and colour escapes. Unless the full
    screen is asked for, blank cells at the end of a row and blank rows at the end are left out."""
    grid = [cells[row * columns:(row + 1) * columns] for row in range(rows)]
    if not full_screen:
        grid = [row[:_used_length(row)] for row in grid]
        while grid and not grid[-1]:
            grid.pop()
    lines = []
    for row in grid:
        out, last = [], None
        for char, attribute in row:
            if attribute != last:
                out.append(_sgr(attribute, True))
                last = attribute
            out.append(bytes([char if char >= 32 else 32]).decode("cp437"))
        lines.append("".join(out) + "\x1b[0m" if row else "")
    return "".join(line + "\n" for line in lines)


def ansi_file(cells, columns, rows):
    """The screen as a CP437 ANSI file, one escape per change of colour; rows wrap at the last
    column, as on the screen, so no row ends are written."""
    out, last = bytearray(), None
    for row in range(rows):
        for column in range(columns):
            char, attribute = cells[row * columns + column]
            if attribute != last:
                out += _sgr(attribute, False).encode("ascii")
                last = attribute
            out.append(char if char not in (0, 7, 8, 9, 10, 13, 26, 27) else 32)
    return bytes(out + b"\x1b[0m")


def write_png(cells, columns, rows, path):
    """Draws the screen with ansilove into path."""
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "SCREEN.ANS")
        with open(source, "wb") as f:
            f.write(ansi_file(cells, columns, rows))
        subprocess.run(["ansilove", "-q", "-c", str(columns), "-f", "80x25", "-o", path, source],
                       check=True, stdout=subprocess.DEVNULL)
