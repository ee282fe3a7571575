"""How deep QUORBEL.BIN's stack can go, over every path through its code, and whether the stack the
link gives it holds that and a margin for hardware interrupts.

Read from the image's disassembly and its link map (image_code.py). From the start-up's move of
the stack pointer to stack_top, each path is followed through jumps and calls, counting every
push, pop and adjustment of SP; a call costs its 2-byte return address and the deepest path of the
function called, an int 21h the frames a kernel keeps on the caller's stack, an int 10h what a
BIOS's video service pushes there (both below, measured on the systems the program runs on), a
service that can meet a critical error the int 24h handler's frames and its own path, a division
the fault handler's. The deepest path is the largest of those sums.

The check also holds the code to what that count assumes, and to 16-bit calls: no 32-bit call or
return, every return at the depth its function was entered at, no read of the stack above a
return address (an argument passed on the stack), no push left in a loop, and no change of SP it
does not know."""

import re
import subprocess
import sys
from dataclasses import dataclass, field

import image_code
from image_code import disassemble, split_operands, target

INT_FRAME = 6  # FLAGS, CS and IP
# Int 21h: what a kernel keeps on the caller's stack below the frame before it moves to its own
# stack. Measured with tests/dos/helpers/svcdepth.S over every service the program calls: DOSBox
# none (its DOS is native code), Enhanced DR-DOS 18 bytes (AX to ES; 22 for 33h), MS-DOS 4.00 20,
# FreeDOS 28 (AX to ES, then a call that pushes AX and raises int 2Ah; 18 for 06h and 0Ch, less for
# 25h and 35h).
# FreeDOS's 386 build keeps the high halves of EAX, ECX and EDX there as well: 6 bytes more.
DOS_SAVES = 28 + 6
# Int 10h: what a BIOS's video service pushes below its frame. Measured: none in DOSBox, 6 bytes in
# QEMU's BIOS for every service the program calls. A display adapter's own BIOS keeps its
# registers and calls its routines on the caller's stack: 64 bytes allowed.
BIOS_VIDEO = 64
# Int 24h: raised on the caller's stack below the int 21h frame and the 18 bytes of registers (FreeDOS
# measured so, its 386 build too: the high halves lie below where the int 24h frame goes).
CRITICAL_ENTRY = INT_FRAME + 18 + INT_FRAME
# Services that never meet a critical error or a Ctrl-C, so no int 24h or 23h comes in them.
NO_CRITICAL = {0x19, 0x25, 0x29, 0x2C, 0x30, 0x33, 0x35, 0x4A, 0x59}
END_PROGRAM = 0x4C
# Hardware interrupts come at any instruction, on the program's stack: the BIOS's timer and
# keyboard handlers and what hooks them. 128 bytes: the stack that DOS's STACKS= gives each.
HARDWARE_MARGIN = 128

HANDLERS = {"critical_handler": 0x24, "break_handler": 0x23, "fault_handler": 0x00}
START = "_start"
PUSH_OR_POP = re.compile(r"^(push|pop)([wl]?)$")


class Refused(Exception):
    """The code does something the count cannot follow, or that 16-bit calls do not allow."""


@dataclass
class Deepest:
    depth: int = 0
    # Where it went: (what, its depth below the entry) for each function, service and handler.
    path: list = field(default_factory=list)
    returns: bool = False                     # some path reaches a return

    def offer(self, depth: int, path: list):
        if depth > self.depth:
            self.depth, self.path = depth, path


def below(depth: int, what: str, inner: Deepest) -> list:
    """The steps of a path entered depth bytes below this one's entry."""
    return [(what, depth)] + [(step, depth + at) for step, at in inner.path]


def register_size(operand: str) -> int:
    return 4 if re.fullmatch(r"%e\w\w", operand) else 2


def stack_offset(operand: str):
    """N of an operand N(%esp) or N(%sp), else None."""
    m = re.fullmatch(r"(?:%[cdefgs]s:)?(-?0x[0-9a-f]+|-?\d+)?\(%e?sp\)", operand.strip())
    if not m:
        return None
    return int(m.group(1), 0) if m.group(1) else 0


class Image:
    def __init__(self, instructions, link: image_code.LinkMap):
        pieces, symbols = link.pieces, link.symbols
        self.at = {i.address: i for i in instructions}
        self.order = sorted(self.at)
        self.index = {a: n for n, a in enumerate(self.order)}
        self.symbols = symbols
        self.names = dict(link.labels)
        for piece in pieces:
            self.names.setdefault(piece.address, piece.name.replace(".text.", ""))
        self.pieces = pieces
        self.entries = {t for i in instructions if i.mnemonic.startswith("call")
                        for t in [target(i.operands)] if t in self.at}
        self.entries |= {p.address for p in pieces if p.name.startswith(".text.")}
        handler_addresses = {symbols[name] for name in HANDLERS if name in symbols}
        # Functions whose address the code keeps in memory: an indirect call may reach any of them.
        self.taken = {value for i in instructions for value in self.stored(i)
                      if value in self.entries and value not in handler_addresses}
        self.memo = {}
        self.walking = set()

    def name(self, address: int) -> str:
        """The symbol or function section at the address, else the nearest one before it in its
        section, and how far past it."""
        if address in self.names:
            return self.names[address]
        for piece in self.pieces:
            if piece.address <= address < piece.address + piece.size:
                base = max(a for a in self.names if piece.address <= a < address) \
                    if piece.address in self.names else piece.address
                return f"{self.name(base)}+{address - base:X}h"
        return f"{address:04X}h"

    def immediates(self, i):
        return [int(m.group(1), 16) for m in re.finditer(r"\$0x([0-9a-f]+)", i.operands)]

    def service(self, i):
        return image_code.service(self.at, self.order, self.index[i.address])

    # The deepest path of a function or handler, below its entry's SP.
    def deepest(self, entry: int, kind: str = "function") -> Deepest:
        key = (entry, kind)
        if key in self.memo:
            return self.memo[key]
        if key in self.walking:
            raise Refused(f"{self.name(entry)} calls itself: no depth can be given for a recursion")
        self.walking.add(key)
        found = self._walk(entry, kind)
        self.walking.discard(key)
        self.memo[key] = found
        return found

    def _extra(self, i, depth: int, deepest: Deepest):
        """What an instruction reaches below the depth before it: calls, interrupts, faults."""
        m, to = i.mnemonic, target(i.operands)
        if m in ("calll", "retl", "lcall", "lret"):
            raise Refused(f"{m} at {i.address:04X}h: the C++ code's calls must be 16-bit "
                          "(src/system/dos/near_calls.cpp)")
        if m == "call" and to is not None:
            if to not in self.at:
                raise Refused(f"call at {i.address:04X}h to {to:04X}h, where no code of the image lies")
            callee = self.deepest(to)
            deepest.offer(depth + 2 + callee.depth, below(depth + 2, self.name(to), callee))
        elif m == "call":
            if not self.taken:
                raise Refused(f"indirect call at {i.address:04X}h, and no function's address is taken")
            for to in sorted(self.taken):
                callee = self.deepest(to)
                deepest.offer(depth + 2 + callee.depth, below(depth + 2, f"*{self.name(to)}", callee))
        elif m == "int" and i.operands == "$0x21":
            service = self.service(i)
            here = (f"int 21h {service:02X}h" if service is not None else "int 21h", depth)
            deepest.offer(depth + INT_FRAME + DOS_SAVES, [here])
            if service not in NO_CRITICAL and service != END_PROGRAM:
                for name in ("critical_handler", "break_handler"):
                    handler = self.deepest(self.symbols[name], "handler")
                    deepest.offer(depth + CRITICAL_ENTRY + handler.depth,
                                  [here] + below(depth + CRITICAL_ENTRY, name, handler))
        elif m == "int" and i.operands == "$0x10":
            deepest.offer(depth + INT_FRAME + BIOS_VIDEO, [("int 10h", depth)])
        elif m == "int":
            raise Refused(f"int {i.operands} at {i.address:04X}h: no frames known for it")
        elif m in ("div", "divl", "divw", "divb", "idiv", "idivl", "idivw", "idivb", "into"):
            handler = self.deepest(self.symbols["fault_handler"], "handler")
            deepest.offer(depth + INT_FRAME + handler.depth, below(depth + INT_FRAME, "fault_handler", handler))

    def _step(self, i, depth, kind: str, saved: dict):
        """The depth after i and where control goes, or None for a path that ends here."""
        m, parts = i.mnemonic, split_operands(i.operands)
        to = target(i.operands)
        known = depth is not None
        if m in ("ret", "retw"):
            if kind == "function" and depth != 0:
                raise Refused(f"ret at {i.address:04X}h with {depth} bytes still pushed")
            return None
        if m in ("iret", "iretw", "hlt"):
            return None
        if m == "int" and i.operands == "$0x21" and self.service(i) == END_PROGRAM:
            return None
        pushed = PUSH_OR_POP.match(m)
        if pushed:
            if parts and parts[0].strip() in ("%esp", "%sp"):
                raise Refused(f"{m} {i.operands} at {i.address:04X}h: SP itself")
            size = {"w": 2, "l": 4}.get(pushed.group(2)) or (register_size(parts[0].strip()) if parts else 2)
            if not known:
                return None, [i.next]
            return (depth + size if pushed.group(1) == "push" else depth - size), [i.next]
        if m in ("pusha", "pushaw", "pushal", "popa", "popaw", "popal"):
            size = 32 if m.endswith("l") else 16
            return (depth + size if m.startswith("push") else depth - size) if known else None, [i.next]
        if m in ("pushf", "pushfw", "pushfl", "popf", "popfw", "popfl"):
            size = 4 if m.endswith("l") else 2
            return (depth + size if m.startswith("push") else depth - size) if known else None, [i.next]
        destination = parts[-1].strip() if parts else ""
        if destination in ("%esp", "%sp"):
            source = parts[0].strip()
            if m.startswith("mov") and source == f"$0x{self.symbols['stack_top']:x}":
                return 0, [i.next]  # the start-up's own stack, from its top
            if m.startswith(("add", "sub")) and re.fullmatch(r"\$0x[0-9a-f]+", source) and known:
                change = int(source[1:], 16)
                return (depth - change if m.startswith("add") else depth + change), [i.next]
            if m.startswith("lea") and stack_offset(source) is not None and known:
                return depth - stack_offset(source), [i.next]
            if m.startswith("mov") and source in saved:
                return saved[source], [i.next]  # SP as this path saved it
            if m.startswith("mov") and not source.startswith(("%", "$")) and self.jumps_away(i):
                return None  # the failure trap's jump to the clean-up, on the stack it saved
            raise Refused(f"{m} {i.operands} at {i.address:04X}h: a change of SP the count cannot follow")
        if m.startswith("mov") and parts and parts[0].strip() in ("%esp", "%sp") and known:
            saved[destination] = depth
        if m.startswith("call"):
            return depth, [i.next] if to is None or self.deepest(to).returns else []
        if m.startswith("jmp"):
            return depth, [to] if to is not None else []
        if m.startswith(("j", "loop")):
            return depth, [to, i.next]
        return depth, [i.next]

    def _walk(self, entry: int, kind: str) -> Deepest:
        """Every path from entry, each instruction at the depth its paths reach it with."""
        deepest = Deepest()
        at_depth, saved = {}, {}
        todo = [(entry, None if kind == "start" else 0)]
        while todo:
            address, depth = todo.pop()
            if address not in self.at:
                continue
            if address in at_depth:
                if at_depth[address] == depth:
                    continue
                if depth is None or at_depth[address] is not None and depth < at_depth[address]:
                    continue
                if at_depth[address] is not None:
                    raise Refused(f"{address:04X}h is reached with {at_depth[address]} and with {depth} "
                                  "bytes pushed: a push left in a loop, or paths that disagree")
            at_depth[address] = depth
            i = self.at[address]
            if depth is not None:
                if kind == "function" and depth < 0:
                    raise Refused(f"{i.mnemonic} at {address:04X}h pops what its function was not given")
                for operand in split_operands(i.operands):
                    offset = stack_offset(operand)
                    if kind == "function" and offset is not None and offset > depth:
                        raise Refused(f"{i.mnemonic} {i.operands} at {address:04X}h reads the stack above "
                                      "the return address: an argument passed on the stack")
                self._extra(i, depth, deepest)
            if i.mnemonic in ("ret", "retw"):
                deepest.returns = True
            taken = self._step(i, depth, kind, saved)
            if taken is None:
                continue
            after, successors = taken
            if after is not None:
                deepest.offer(after, [])
            todo += [(label, depth) for label in self.kept_labels(i)]
            todo += [(successor, after) for successor in successors]
        return deepest

    def jumps_away(self, i) -> bool:
        """An indirect jump follows within two instructions."""
        for _ in range(2):
            i = self.at.get(i.next)
            if i is None:
                return False
            if i.mnemonic == "jmp" and i.operands.startswith("*"):
                return True
        return False

    def stored(self, i):
        """The code addresses that an instruction stores in memory."""
        parts = split_operands(i.operands)
        if not i.mnemonic.startswith("mov") or len(parts) != 2 or parts[1].strip().startswith("%"):
            return []
        return [value for value in self.immediates(i) if value in self.at]

    def kept_labels(self, i):
        """Code addresses inside a function that an instruction of its own stores in memory: the
        failure trap's place of the clean-up, which its jump reaches on the stack saved with it.
        (An address elsewhere is data that lies over spent code, such as the after-start data.)"""
        piece = self.piece_of(i.address)
        return [value for value in self.stored(i)
                if value not in self.entries and self.piece_of(value) is piece]

    def piece_of(self, address: int):
        return next((p for p in self.pieces if p.address <= address < p.address + p.size), None)


def stack_of(symbols: dict) -> int:
    return symbols["stack_top"] - symbols["stack_bottom"]


def check(image: Image, stack: int):
    """The deepest path, and the lines that say what is wrong (none when the stack holds it and the
    margin)."""
    try:
        deepest = image.deepest(image.symbols[START], "start")
    except Refused as refused:
        return None, [str(refused)]
    problems = []
    if deepest.depth + HARDWARE_MARGIN > stack:
        problems.append(f"the stack of {stack} bytes is short of the deepest path's {deepest.depth} bytes "
                        f"and the {HARDWARE_MARGIN} left for hardware interrupts by "
                        f"{deepest.depth + HARDWARE_MARGIN - stack}")
    return deepest, problems


def demangled(name: str) -> str:
    found = re.match(r"(_Z\w+)(.*)", name)
    if not found:
        return name
    try:
        plain = subprocess.run(["c++filt", found.group(1)], capture_output=True, text=True).stdout.strip()
    except OSError:
        return name
    return re.sub(r"\(anonymous namespace\)::|\(.*", "", plain) + found.group(2)


def count(objdump: str, image_path, map_path):
    """The deepest path of the built image, the lines that say what is wrong, and its stack."""
    with open(image_path, "rb") as f:
        data = f.read()
    with open(map_path) as f:
        link = image_code.read_map(f.read())
    instructions = [i for piece in link.pieces for i in disassemble(objdump, data, piece)]
    stack = stack_of(link.symbols)
    return (*check(Image(instructions, link), stack), stack)


def main(argv):
    deepest, problems, stack = count(*argv[1:4])
    if deepest:
        steps = ", ".join(f"{demangled(what)} at {at}" for what, at in deepest.path)
        print(f"deepest path: {deepest.depth} bytes below the stack's top, through {steps}")
        print(f"stack: {stack} bytes, {stack - deepest.depth} of them left at the deepest path "
              f"({HARDWARE_MARGIN} needed for hardware interrupts)")
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
