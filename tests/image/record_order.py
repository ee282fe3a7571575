"""The critical-error record of QUORBEL.BIN is read after its service: from each int 21h of a service
whose critical error the program takes, every path through the image's code reads the record before
any other such service runs. A read that the compiler moved before its int 21h, or dropped for a
value it thought it knew, leaves a path from that service to the next one without a read.

Read from the image's disassembly (objdump, i8086) and its link map. Paths follow jumps and calls;
a call goes on after its return only where the function called can return; an indirect jump (the
failure trap's way to the clean-up) and the end of the program (4Ch) end a path."""

import re
import sys

import image_code
from image_code import Instruction, disassemble, split_operands, target

# The services whose critical error the program takes right after them. The report's characters
# (06h) are left out: a report cannot fail, and nothing reads the record after it.
TAKEN_AFTER = {0x0D: "disk reset", 0x36: "drive data", 0x3D: "open", 0x3E: "close", 0x3F: "read",
               0x40: "write", 0x41: "delete", 0x47: "current directory", 0x4E: "find first"}
END_PROGRAM = 0x4C
RECORD = "critical_error"

READ = "read"
SERVICE = "service"
RETURN = "return"


def read_map(text: str):
    """The pieces of code in the image, and the address of the record."""
    link = image_code.read_map(text)
    if RECORD not in link.symbols:
        raise ValueError(f"no symbol {RECORD} in the map")
    return link.pieces, link.symbols[RECORD]


class Program:
    def __init__(self, instructions, record: int):
        self.at = {i.address: i for i in instructions}
        self.order = sorted(self.at)
        self.record_bytes = {record, record + 1}
        self.entries = {t for i in instructions if i.mnemonic.startswith("call")
                        for t in [target(i.operands)] if t in self.at}
        self.callers = {}
        for i in instructions:
            t = target(i.operands) if i.mnemonic.startswith("call") else None
            if t in self.at:
                self.callers.setdefault(t, []).append(i)
        self.returns = self._returning()
        self.summaries = {e: frozenset() for e in self.entries}
        self._summarise()
        self.bodies = {e: self._body(e) for e in self.entries}

    # What one instruction is.
    def reads_record(self, i: Instruction) -> bool:
        parts = split_operands(i.operands)
        for n, operand in enumerate(parts):
            m = re.fullmatch(r"(?:%[cdes]s:)?0x([0-9a-f]+)", operand.strip())
            if m and int(m.group(1), 16) in self.record_bytes:
                last = n == len(parts) - 1
                return not last or re.match(r"(cmp|test|push|xchg|bt)", i.mnemonic) is not None
        return False

    def service(self, i: Instruction):
        """The function number in AH of an int 21h, from the nearest load of AH or AX before it."""
        return image_code.service(self.at, self.order, self.order.index(i.address))

    def is_int21(self, i: Instruction) -> bool:
        return i.mnemonic == "int" and i.operands == "$0x21"

    # Paths.
    def _flow(self, i: Instruction, returns):
        """Where control goes after i, whatever it reads or calls: a call goes on after it where the
        function called can return (an indirect one, the report's release of files, always)."""
        m, to = i.mnemonic, target(i.operands)
        if m.startswith(("ret", "lret", "iret")) or m == "hlt":
            return []
        if self.is_int21(i):
            return [] if self.service(i) == END_PROGRAM else [i.next]
        if m.startswith("call"):
            return [i.next] if to is None or returns.get(to, False) else []
        if m.startswith("jmp"):
            return [to] if to is not None else []
        if m.startswith(("j", "loop")):
            return [to, i.next]
        return [i.next]

    def _successors(self, i: Instruction, summaries):
        """Where a path goes on after i, and what it meets there: READ, SERVICE, RETURN, or nothing.
        A call meets what its function meets, and goes on after it where that can return."""
        if self.reads_record(i):
            return [], {READ}
        if self.is_int21(i) and self.service(i) in TAKEN_AFTER:
            return [], {SERVICE}
        if i.mnemonic.startswith("ret"):
            return [], {RETURN}
        to = target(i.operands)
        if i.mnemonic.startswith("call") and to is not None:
            met = set(summaries.get(to, frozenset()))
            return ([i.next] if RETURN in met else []), met - {RETURN}
        return self._flow(i, {}), set()

    def walk(self, start: int, summaries=None):
        """What the paths from start meet, and where each service met stands: the service, or a
        call whose function meets one first."""
        summaries = self.summaries if summaries is None else summaries
        met, services, seen, todo = set(), [], set(), [start]
        while todo:
            address = todo.pop()
            if address in seen or address not in self.at:
                continue
            seen.add(address)
            after, meets = self._successors(self.at[address], summaries)
            if SERVICE in meets:
                services.append(address)
            met |= meets
            todo.extend(after)
        return met, services

    def _summarise(self):
        changed = True
        while changed:
            changed = False
            for entry in self.entries:
                met, _ = self.walk(entry, self.summaries)
                if frozenset(met) != self.summaries[entry]:
                    self.summaries[entry] = frozenset(met)
                    changed = True

    def _reach(self, entry: int, returns):
        body, todo = set(), [entry]
        while todo:
            address = todo.pop()
            if address in body or address not in self.at:
                continue
            body.add(address)
            todo.extend(self._flow(self.at[address], returns))
        return body

    def _returning(self):
        """The functions that can return to their callers: a fixpoint from none."""
        returns = {e: False for e in self.entries}
        changed = True
        while changed:
            changed = False
            for e in self.entries:
                if not returns[e] and any(self.at[a].mnemonic.startswith("ret") for a in self._reach(e, returns)):
                    returns[e] = changed = True
        return returns

    def _body(self, entry: int):
        """The instructions of a function: those its entry reaches without entering a call."""
        return self._reach(entry, self.returns)

    def unread_after(self, site: int):
        """The services, or calls that meet one, that a path from the service at site reaches
        before any read of the record: empty when the record is read after it on every path."""
        found, seen_returns = [], set()
        todo = [(self.at[site].next, frozenset(e for e, body in self.bodies.items() if site in body))]
        while todo:
            start, contexts = todo.pop()
            met, services = self.walk(start)
            found += services
            if RETURN not in met:
                continue
            for entry in contexts:
                for call in self.callers.get(entry, []):
                    if (call.address, entry) in seen_returns:
                        continue
                    seen_returns.add((call.address, entry))
                    outer = frozenset(e for e, body in self.bodies.items() if call.address in body)
                    todo.append((call.next, outer))
        return sorted(set(found))

    def service_sites(self):
        return [a for a in self.order if self.is_int21(self.at[a]) and self.service(self.at[a]) in TAKEN_AFTER]

    def unknown_sites(self):
        return [a for a in self.order if self.is_int21(self.at[a]) and self.service(self.at[a]) is None]

    def reads(self):
        return [a for a in self.order if self.reads_record(self.at[a])]


def check(program: Program):
    """The lines that say what is wrong; none when every service's record is read after it."""
    problems = [f"int 21h at {a:04X}h: no function number loaded in AH right before it"
                for a in program.unknown_sites()]
    if not program.reads():
        problems.append("no read of the record found")
    if not program.service_sites():
        problems.append("no service found whose critical error is taken")
    for site in program.service_sites():
        later = program.unread_after(site)
        if later:
            number = program.service(program.at[site])
            places = ", ".join(f"{a:04X}h" for a in later[:4]) + (f" and {len(later) - 4} more" if len(later) > 4 else "")
            problems.append(f"int 21h {number:02X}h ({TAKEN_AFTER[number]}) at {site:04X}h: paths reach another "
                            f"service ({places}) before any read of the record")
    return problems


def main(argv):
    objdump, image_path, map_path = argv[1:4]
    with open(image_path, "rb") as f:
        image = f.read()
    with open(map_path) as f:
        pieces, record = read_map(f.read())
    instructions = [i for piece in pieces for i in disassemble(objdump, image, piece)]
    program = Program(instructions, record)
    problems = check(program)
    for line in problems:
        print(line)
    if problems:
        return 1
    print(f"the record ({RECORD} at {record:04X}h) is read after each of {len(program.service_sites())} "
          f"services, in {len(program.reads())} places")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
