"""The chain of DOS memory blocks as CHAIN.COM writes it: one record of 16 bytes a block."""

import struct
from dataclasses import dataclass

RECORD_SIZE = 16


@dataclass
class Block:
    header: int      # segment of its header; the block itself begins a paragraph later
    kind: int        # the header's type byte: M, or Z for the last block
    owner: int       # PSP segment of its owner; 0 when free
    size: int        # paragraphs
    unguarded: int   # bytes that are not the guard byte that PROBE (T) fills its environment with

    @property
    def end(self) -> int:
        """The segment of the next block's header."""
        return self.header + 1 + self.size


def parse(data: bytes) -> list:
    if not data or len(data) % RECORD_SIZE:
        raise AssertionError(f"chain log of {len(data)} bytes is no whole number of records")
    return [Block(*struct.unpack_from("<HBxHHI", data, start))
            for start in range(0, len(data), RECORD_SIZE)]
