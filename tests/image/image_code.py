"""The code of QUORBEL.BIN as the image checks read it: its pieces from the link map, where each runs
and where the file holds it, and their instructions from objdump's disassembly (i8086, AT&T
syntax), with the map's symbols."""

import re
import subprocess
import tempfile
from dataclasses import dataclass

CODE_SECTIONS = (".entry", ".text", ".start_up", ".before_first_command")
TEXTS = "before_first_command_texts"  # data in a code section's output


@dataclass
class Instruction:
    address: int
    mnemonic: str
    operands: str
    next: int


@dataclass
class Piece:
    name: str
    address: int      # where it runs
    file_offset: int  # where the image file holds it
    size: int


MAP_ENTRY = re.compile(r"^( ?)(\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)(?:\s+load address 0x([0-9a-f]+))?")
MAP_SYMBOL = re.compile(r"^\s+0x([0-9a-f]+)\s+(\w+)( = .*)?\s*$")


@dataclass
class LinkMap:
    pieces: list   # the code's input sections
    symbols: dict  # every symbol by name, those the link script sets too (the first value each had)
    labels: dict   # the symbols that name a place in the code, by address


def read_map(text: str) -> LinkMap:
    lines = text[text.index("Linker script and memory map"):].splitlines()
    found = LinkMap([], {}, {})
    output, load_shift, pending = None, 0, ""
    for line in lines:
        if pending:
            line, pending = pending + " " + line.strip(), ""
        elif re.match(r"^ ?[^\s*]\S*$", line) and not line.startswith("LOAD"):
            pending = line.rstrip()  # a long name: its figures are on the next line
            continue
        symbol = MAP_SYMBOL.match(line)
        if symbol:
            address, name = int(symbol.group(1), 16), symbol.group(2)
            found.symbols.setdefault(name, address)
            if not symbol.group(3) and output in CODE_SECTIONS:
                found.labels[address] = name
        entry = MAP_ENTRY.match(line)
        if not entry:
            continue
        indent, name, address, size, load = entry.groups()
        address, size = int(address, 16), int(size, 16)
        if not indent:
            output = name
            load_shift = int(load, 16) - address if load else 0
        elif output in CODE_SECTIONS and name != TEXTS and size:
            found.pieces.append(Piece(name, address, address + load_shift - 0x100, size))
    return found


LINE = re.compile(r"^\s*([0-9a-f]+):\t[0-9a-f ]+\t(\S+)\s*(.*)$")


def disassemble(objdump: str, image: bytes, piece: Piece):
    with tempfile.NamedTemporaryFile(suffix=".bin") as f:
        f.write(image[piece.file_offset:piece.file_offset + piece.size])
        f.flush()
        out = subprocess.run([objdump, "-D", "-b", "binary", "-m", "i8086", f"--adjust-vma={piece.address:#x}",
                              f.name], check=True, capture_output=True, text=True).stdout
    found = []
    for line in out.splitlines():
        m = LINE.match(line)
        if m:
            found.append(Instruction(int(m.group(1), 16), m.group(2), m.group(3).strip(), 0))
    for here, after in zip(found, found[1:]):
        here.next = after.address
    if found:
        found[-1].next = piece.address + piece.size
    return found


def split_operands(operands: str):
    parts, depth, current = [], 0, ""
    for c in operands:
        depth += c == "("
        depth -= c == ")"
        if c == "," and depth == 0:
            parts.append(current)
            current = ""
        else:
            current += c
    return parts + [current] if current else parts


def target(operand: str):
    m = re.fullmatch(r"0x([0-9a-f]+)", operand)
    return int(m.group(1), 16) if m else None


def service(at: dict, order: list, n: int):
    """The function number in AH of the int 21h at order[n], from the nearest load of AH or AX in
    the six instructions before it; None when none is, or the nearest load is not a constant."""
    for address in reversed(order[max(0, n - 6):n]):
        before = at[address]
        parts = split_operands(before.operands)
        if not parts or parts[-1] not in ("%ax", "%ah", "%eax"):
            continue
        m = re.fullmatch(r"\$0x([0-9a-f]+)", parts[0]) if before.mnemonic.startswith("mov") else None
        if not m:
            return None
        value = int(m.group(1), 16)
        return value if parts[-1] == "%ah" else value >> 8 & 0xFF
    return None
