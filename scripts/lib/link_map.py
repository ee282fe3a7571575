"""What QUORBEL.COM's memory block holds, read from the linker's map (build/QUORBEL.map) and the
section and symbol names of src/system/dos/link.ld."""

import re
from dataclasses import dataclass

SYMBOLS = ("stack_bottom", "stack_top", "resident_end")
OUTPUT_SECTIONS = (".entry", ".text", ".rodata", ".data", ".start_up", ".after_start", ".bss", ".transient",
                   ".before_first_command")


@dataclass
class LinkMap:
    sections: dict   # output section name -> (address, size)
    inputs: dict     # output section name -> [(input section name, size)], alignment left out
    symbols: dict    # symbol -> address


@dataclass
class Block:
    psp: int
    code: int
    data: int             # constants and initialised data
    start_up: int         # code run once, under the after-start data
    after_start: int      # data first used after start-up
    other_bss: int        # every other uninitialised datum
    stack: int
    padding: int          # alignment between and within sections, the round-up to a paragraph
    transient: int        # buffers above the block, given back to DOS while a command line runs
    before_first_command: int  # code and texts used only before the first command, under them

    @property
    def kept(self) -> int:
        """The block while a command line runs: the start-up code and the after-start data share
        their bytes."""
        return (self.psp + self.code + self.data + max(self.start_up, self.after_start)
                + self.other_bss + self.stack + self.padding)


ENTRY = re.compile(r"^( ?)(\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)")
NAME_ONLY = re.compile(r"^( ?)([^\s*]\S*)$")
SPILLED = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)")
SYMBOL = re.compile(r"^\s+0x([0-9a-f]+)\s+(\w+)(?: = .*)?$")


def parse(text: str) -> LinkMap:
    """The loaded part of the map: output sections, their input sections and the symbols."""
    start = text.find("Linker script and memory map")
    if start < 0:
        raise ValueError("no memory map in the map file")
    sections, inputs, symbols = {}, {}, {}
    current, pending = None, None
    for line in text[start:].splitlines()[1:]:
        if line.startswith("OUTPUT("):
            break
        if pending:
            spilled = SPILLED.match(line)
            if spilled:
                line = f"{pending[0]}{pending[1]} {line.strip()}"
            pending = None
        named = NAME_ONLY.match(line)
        if named:
            pending = named.groups()
            continue
        entry = ENTRY.match(line)
        if entry:
            indent, name, address, size = entry.groups()
            if not indent:
                current = name
                sections[name] = (int(address, 16), int(size, 16))
                inputs[name] = []
            elif current and name != "*fill*":  # alignment counts as padding
                inputs[current].append((name, int(size, 16)))
            continue
        symbol = SYMBOL.match(line)
        if symbol:
            symbols.setdefault(symbol.group(2), int(symbol.group(1), 16))
    return LinkMap(sections, inputs, symbols)


def block(link: LinkMap) -> Block:
    missing = [name for name in OUTPUT_SECTIONS if name not in link.sections]
    missing += [name for name in SYMBOLS if name not in link.symbols]
    if missing:
        raise ValueError(f"QUORBEL.map has no {', '.join(missing)}: the memory breakdown needs "
                         f"them (scripts/lib/link_map.py)")
    size = {name: sum(s for _, s in link.inputs[name]) for name in OUTPUT_SECTIONS}
    resident = -(-link.symbols["resident_end"] // 16) * 16
    parts = Block(psp=link.sections[".entry"][0], code=size[".entry"] + size[".text"],
                  data=size[".rodata"] + size[".data"], start_up=size[".start_up"],
                  after_start=size[".after_start"],
                  other_bss=size[".bss"],
                  stack=link.symbols["stack_top"] - link.symbols["stack_bottom"], padding=0,
                  transient=size[".transient"], before_first_command=size[".before_first_command"])
    parts.padding = resident - parts.kept
    if parts.padding < 0:
        raise ValueError("QUORBEL.map: the parts add up to more than the block up to resident_end")
    return parts
