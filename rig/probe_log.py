"""The records PROBE.COM appends to C:\\PROBE.LOG, one for each time it is started."""

from dataclasses import dataclass

RECORD_SIZE = 512
LOG_NAME = "PROBE.LOG"


@dataclass
class ProbeRecord:
    break_on: bool          # Ctrl-Break checking as the probe found it
    video_mode: int
    psp: int
    block: int              # paragraphs DOS gave the probe: the largest free block at its start
    largest_free: int       # paragraphs free for the interpreter once the probe shrank itself
    parent_psp: int
    parent_block: int       # paragraphs its parent (the program that started it) keeps meanwhile
    environment_block: int  # paragraphs of the probe's own copy of the environment
    ticks: int
    cursor: tuple           # row and column (from 0) of the cursor the probe found
    cursor_shape: tuple     # its start and end line
    tail: bytes             # the command tail: count byte, bytes, CR
    fcb1: bytes             # PSP:5Ch and 6Ch, 16 bytes each, as DOS filled them from exec
    fcb2: bytes
    parsed_fcb1: bytes      # what three AH=29h parses of the command text give
    parsed_fcb2: bytes
    vectors: dict           # interrupt number (00h, 04h, 23h, 24h) -> (segment, offset)
    environment: bytes      # the first 256 bytes of the environment block

    @property
    def tail_text(self) -> bytes:
        """The bytes of the tail that its count byte covers."""
        return self.tail[1:1 + self.tail[0]]

    @property
    def environment_entries(self) -> list:
        entries = []
        for entry in self.environment.split(b"\0"):
            if not entry:
                break
            entries.append(entry)
        return entries


def word(data: bytes, offset: int) -> int:
    return int.from_bytes(data[offset:offset + 2], "little")


def parse(data: bytes) -> list:
    if len(data) % RECORD_SIZE:
        raise AssertionError(f"probe log of {len(data)} bytes is no whole number of records")
    records = []
    for start in range(0, len(data), RECORD_SIZE):
        r = data[start:start + RECORD_SIZE]
        if r[:2] != b"PR":
            raise AssertionError(f"probe record {start // RECORD_SIZE} is damaged")
        records.append(ProbeRecord(
            break_on=r[2] != 0, video_mode=r[3], psp=word(r, 4), block=word(r, 6),
            largest_free=word(r, 8), parent_psp=word(r, 10), parent_block=word(r, 12),
            environment_block=word(r, 14),
            ticks=int.from_bytes(r[16:20], "little"), cursor=(r[21], r[20]),
            cursor_shape=(r[23], r[22]), tail=r[32:160], fcb1=r[160:176],
            fcb2=r[176:192], parsed_fcb1=r[192:208], parsed_fcb2=r[208:224],
            vectors={number: (word(r, at + 2), word(r, at))
                     for number, at in ((0x00, 224), (0x04, 228), (0x23, 232), (0x24, 236))},
            environment=r[256:512]))
    return records


def records_of(result) -> list:
    return parse(result.files.get(LOG_NAME, b""))
