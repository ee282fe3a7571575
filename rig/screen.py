"""The text screen as SCRDUMP.COM wrote it: mode, size, cursor, each cell's character and colour."""

from dataclasses import dataclass

HEADER_SIZE = 16
CURSOR_HIDDEN = 0x20    # bit 5 of the start line switches the cursor off


@dataclass
class Screen:
    mode: int
    columns: int
    rows: int
    page: int
    cursor_row: int       # counted from 0, as the BIOS does
    cursor_column: int
    cursor_start: int
    cursor_end: int
    page_offset: int
    segment: int
    keys_waiting: int
    equipment: int
    input_waiting: bool   # DOS has a character for standard input (a key, or half of one)
    character_height: int  # scan lines a row, as the BIOS data holds it
    cells: bytes          # character, attribute, row after row

    @classmethod
    def parse(cls, data: bytes) -> "Screen":
        h = data[:HEADER_SIZE]
        screen = cls(mode=h[0], columns=h[1], rows=h[2], page=h[3], cursor_row=h[4],
                     cursor_column=h[5], cursor_start=h[6], cursor_end=h[7],
                     page_offset=int.from_bytes(h[8:10], "little"),
                     segment=int.from_bytes(h[10:12], "little"), keys_waiting=h[12],
                     equipment=h[13], input_waiting=h[14] != 0, character_height=h[15],
                     cells=data[HEADER_SIZE:])
        if len(screen.cells) != screen.rows * screen.columns * 2:
            raise AssertionError(f"screen dump of {len(data)} bytes does not hold "
                                 f"{screen.rows} x {screen.columns} cells")
        return screen

    @property
    def cursor(self):
        return self.cursor_row, self.cursor_column

    @property
    def cursor_shape(self):
        return self.cursor_start, self.cursor_end

    def text(self, row: int) -> str:
        """The characters of one row, trailing blanks dropped."""
        start = row * self.columns * 2
        return bytes(self.cells[start:start + self.columns * 2:2]).decode("cp437").rstrip(" \0")

    def attributes(self, row: int) -> bytes:
        start = row * self.columns * 2
        return bytes(self.cells[start + 1:start + self.columns * 2:2])

    def attribute_of_text(self, row: int) -> set:
        """The attributes under the row's characters up to its last non-blank one."""
        return set(self.attributes(row)[:len(self.text(row))])

    def lines(self) -> list:
        return [self.text(row) for row in range(self.rows)]

    def show(self) -> str:
        """The screen as text, for failure messages."""
        rows = [f"{row:2} |{self.text(row)}" for row in range(self.rows)]
        return (f"mode {self.mode:02X}h {self.columns}x{self.rows} cursor {self.cursor} "
                f"shape {self.cursor_start:02X}h-{self.cursor_end:02X}h\n" + "\n".join(rows))
