"""Just enough of an 8086 in real mode to run the front of QUORBEL.COM: the unpacking stub, then
the image's start-up up to its refusal of an 8086 or a 286, or up to its first 386 instruction.
One segment (CS = DS = ES = SS = the PSP, segment 0); the 8086's instructions, which a 286 has
too, so that any other one stops the run; FLAGS as an 8086, a 286 in real mode or a 386 keeps
them; a DOS that answers 30h, 4Ah, 06h, 4Ch and int 20h and, like the real ones, keeps the
caller's registers on the caller's stack meanwhile; and, where a test asks for them, interrupts
taken wherever IF allows: a frame of FLAGS, CS and IP and the words a handler pushes, on whatever
stack is in use at that moment.

Every byte read or written outside the program's block is recorded, and every write over a byte
that a test watches until it is read."""

import random

WORDS = ["ax", "cx", "dx", "bx", "sp", "bp", "si", "di"]
CF, PF, AF, ZF, SF, TF, IF, DF, OF = 0x1, 0x4, 0x10, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800
# What POPF can change, by CPU: the 8086 keeps bits 12-15 set, a 286 in real mode keeps them
# clear, a 386 in real mode lets IOPL and NT (12-14) be set and keeps bit 15 clear.
SETTABLE = {"8086": 0x0FD5, "286": 0x0FD5, "386": 0x7FD5}
ALWAYS_SET = {"8086": 0xF002, "286": 0x0002, "386": 0x0002}
DOS_SAVES = 9                # registers a DOS keeps on its caller's stack during a call
HANDLER_WORDS = 16           # what the model's interrupt handler pushes above its frame
TIMER = 0x08


class Stop(Exception):
    pass


class Lacking(Exception):
    """An instruction the model's 8086 does not have."""


def every_step(_):
    return True


def seeded(seed, one_in):
    """Interrupts at random steps, one in ONE_IN on average, the same steps for the same seed."""
    chance = random.Random(seed)
    return lambda _: chance.randrange(one_in) == 0


class Machine:
    def __init__(self, program: bytes, block: int, version=(5, 0), grow_to=None, cpu="8086",
                 interrupts=None):
        """BLOCK: paragraphs DOS gave, PSP included; GROW_TO: the most a 4Ah may grow it to;
        INTERRUPTS: step number -> whether an interrupt comes before that step, or None."""
        self.memory = bytearray(0x10000)
        self.memory[0x100:0x100 + len(program)] = program
        self.block, self.grow_to, self.version = block, grow_to if grow_to is not None else block, version
        self.cpu, self.interrupts = cpu, interrupts
        self.memory[2:4] = block.to_bytes(2, "little")  # the PSP at segment 0
        self.r = dict.fromkeys(WORDS, 0)
        self.r["sp"] = min(block * 16, 0x10000) - 2 & 0xFFFF
        self.ip, self.flags = 0x100, IF | ALWAYS_SET[cpu]
        self.steps, self.taken, self.shadow = 0, 0, False
        self.printed, self.calls, self.outside, self.ended = bytearray(), [], [], None
        self.watched, self.overrun = set(), []
        self._stamp = 0

    # Flags, one bit each.
    def _flag(self, bit):
        return int(bool(self.flags & bit))

    def _set(self, bit, on):
        self.flags = self.flags | bit if on else self.flags & ~bit

    cf = property(lambda self: self._flag(CF))
    zf = property(lambda self: self._flag(ZF))
    df = property(lambda self: self._flag(DF))

    def pushed_flags(self):
        return self.flags & SETTABLE[self.cpu] | ALWAYS_SET[self.cpu]

    # Memory, checked against the block as it is at each access.
    def _check(self, address):
        if address >= self.block * 16 and address >= 0x100:
            self.outside.append(address)

    def read(self, address):
        address &= 0xFFFF
        self._check(address)
        self.watched.discard(address)
        return self.memory[address]

    def write(self, address, value):
        address &= 0xFFFF
        self._check(address)
        if address in self.watched:
            self.overrun.append(address)
        self.memory[address] = value & 0xFF

    def watch(self, start, end):
        """Bytes from START up to END must each be read before anything writes over them."""
        self.watched = set(range(start, end))

    def word(self, address):
        return self.read(address) | self.read(address + 1) << 8

    def write_word(self, address, value):
        self.write(address, value)
        self.write(address + 1, value >> 8)

    def push(self, value):
        self.r["sp"] = self.r["sp"] - 2 & 0xFFFF
        self.write_word(self.r["sp"], value)

    def pop(self):
        value = self.word(self.r["sp"])
        self.r["sp"] = self.r["sp"] + 2 & 0xFFFF
        return value

    def _frame(self, words):
        """Writes WORDS below SP as a handler's stack would hold them, and leaves SP as it was."""
        data = b"".join((value & 0xFFFF).to_bytes(2, "little") for value in reversed(words))
        bottom = self.r["sp"] - len(data)
        if bottom < 0:
            for value in words:  # the stack wraps: byte by byte
                self.push(value)
            self.r["sp"] = bottom + len(data) & 0xFFFF
            return
        end = self.r["sp"]
        if end > self.block * 16 and end > 0x100:
            self.outside += [a for a in range(bottom, end) if a >= max(self.block * 16, 0x100)]
        if self.watched:
            self.overrun += [a for a in range(bottom, end) if a in self.watched]
        self.memory[bottom:end] = data

    def _next_stamp(self):
        self._stamp = self._stamp + 0x3B1D & 0xFFFF  # a handler's values, no two alike in a row
        return self._stamp ^ 0xA55A

    def interrupt(self):
        """An interrupt taken before the next instruction: FLAGS, CS, IP, then the handler's
        words; it returns with IRET, so only the bytes below SP show it."""
        self.taken += 1
        self._frame([self.pushed_flags(), 0, self.ip,  # CS: every segment is the PSP's, 0
                     *(self._next_stamp() for _ in range(HANDLER_WORDS))])

    # Registers by number, as a ModR/M byte names them.
    def reg8(self, index, value=None):
        name = WORDS[index & 3]
        shift = 8 if index >= 4 else 0
        if value is None:
            return self.r[name] >> shift & 0xFF
        self.r[name] = self.r[name] & ~(0xFF << shift) | (value & 0xFF) << shift

    def reg16(self, index, value=None):
        if value is None:
            return self.r[WORDS[index]]
        self.r[WORDS[index]] = value & 0xFFFF

    def _fetch(self):
        value = self.read(self.ip)
        self.ip = self.ip + 1 & 0xFFFF
        return value

    def _fetch_word(self):
        return self._fetch() | self._fetch() << 8

    def _signed8(self):
        value = self._fetch()
        return value - 256 if value > 127 else value

    def _modrm(self):
        """(reg field, operand): the operand a register number or ("mem", address)."""
        modrm = self._fetch()
        mod, reg, rm = modrm >> 6, modrm >> 3 & 7, modrm & 7
        if mod == 3:
            return reg, rm
        r = self.r
        if mod == 0 and rm == 6:
            return reg, ("mem", self._fetch_word())
        base = [r["bx"] + r["si"], r["bx"] + r["di"], r["bp"] + r["si"], r["bp"] + r["di"],
                r["si"], r["di"], r["bp"], r["bx"]][rm]
        displacement = 0 if mod == 0 else self._signed8() if mod == 1 else self._fetch_word()
        return reg, ("mem", base + displacement & 0xFFFF)

    def _get(self, operand, wide):
        if isinstance(operand, tuple):
            return self.word(operand[1]) if wide else self.read(operand[1])
        return self.reg16(operand) if wide else self.reg8(operand)

    def _put(self, operand, wide, value):
        if isinstance(operand, tuple):
            if wide:
                self.write_word(operand[1], value)
            else:
                self.write(operand[1], value)
        elif wide:
            self.reg16(operand, value)
        else:
            self.reg8(operand, value)

    def _result_flags(self, value, wide):
        bits = 16 if wide else 8
        value &= (1 << bits) - 1
        self._set(ZF, value == 0)
        self._set(SF, value >> bits - 1 & 1)
        self._set(PF, bin(value & 0xFF).count("1") % 2 == 0)
        return value

    def alu(self, op, a, b, wide):
        """ADD OR ADC SBB AND SUB XOR CMP: the result (CMP's too) with the flags set."""
        bits, carry = (16 if wide else 8), self.cf
        top = 1 << (bits - 1)
        if op in (0, 2):
            value = a + b + (carry if op == 2 else 0)
            self._set(CF, value >> bits)
            self._set(OF, (a ^ value) & (b ^ value) & top)
            self._set(AF, (a ^ b ^ value) & 0x10)
        elif op in (3, 5, 7):
            value = a - b - (carry if op == 3 else 0)
            self._set(CF, value < 0)
            self._set(OF, (a ^ b) & (a ^ value) & top)
            self._set(AF, (a ^ b ^ value) & 0x10)
        else:
            value = {1: a | b, 4: a & b, 6: a ^ b}[op]
            self._set(CF, 0)
            self._set(OF, 0)
        return self._result_flags(value, wide)

    def _shift(self, op, value, count, wide):
        """ROL ROR RCL RCR SHL SHR - SAR, COUNT times (the 8086 masks no count)."""
        bits = 16 if wide else 8
        mask, top = (1 << bits) - 1, 1 << (bits - 1)
        for _ in range(count):
            if op == 0:
                carry, value = value >> (bits - 1), (value << 1 | value >> (bits - 1)) & mask
            elif op == 1:
                carry, value = value & 1, value >> 1 | (value & 1) << (bits - 1)
            elif op == 2:
                carry, value = value >> (bits - 1), (value << 1 | self.cf) & mask
            elif op == 3:
                carry, value = value & 1, value >> 1 | self.cf << (bits - 1)
            elif op in (4, 6):
                carry, value = value >> (bits - 1), value << 1 & mask
            elif op == 5:
                carry, value = value & 1, value >> 1
            else:
                carry, value = value & 1, value >> 1 | value & top
            self._set(CF, carry)
        if count:
            left = op in (0, 2, 4, 6)
            self._set(OF, (value >> (bits - 1) ^ self.cf) if left else (value ^ value << 1) & top)
            if op >= 4:
                self._result_flags(value, wide)
        return value

    def _condition(self, code):
        cf, zf, sf, of, pf = self.cf, self.zf, self._flag(SF), self._flag(OF), self._flag(PF)
        taken = [of, cf, zf, cf or zf, sf, pf, sf != of, zf or sf != of][code >> 1]
        return bool(taken) != bool(code & 1)

    def _dos(self):
        ah, al = self.r["ax"] >> 8, self.r["ax"] & 0xFF
        self.calls.append(ah)
        # The kernel keeps its caller's FLAGS, CS, IP and registers on the caller's stack.
        self._frame([self.pushed_flags(), 0, self.ip,
                     *(self.r[name] for name in WORDS[:DOS_SAVES - 1]), 0])
        if ah == 0x30:
            self.r["ax"] = self.version[1] << 8 | self.version[0]
        elif ah == 0x4A:
            if self.r["bx"] <= self.grow_to:
                self.block = self.r["bx"]
                self._set(CF, 0)
            else:
                self.r["ax"], self.r["bx"] = 8, self.grow_to
                self._set(CF, 1)
        elif ah == 0x06:
            self.printed.append(self.r["dx"] & 0xFF)
        elif ah == 0x4C:
            self.ended = ("exit", al)
            raise Stop
        else:
            raise AssertionError(f"DOS call {ah:02X}h")

    def run(self, until, limit=20_000_000):
        """Runs to IP = UNTIL or an end: "reached", "exit" (4Ch or int 20h, which self.ended
        tells apart), "psp0" (a jump to PSP:0000) or, on a 386, "386" at the first instruction an
        8086 lacks."""
        for _ in range(limit):
            if self.ip == until:
                return "reached"
            if self.ip == 0:
                self.ended = ("psp0",)
                return "psp0"
            if self.cpu == "386" and self.memory[self.ip] in (0x66, 0x67, 0x0F):
                return "386"
            try:
                self.step()
            except Stop:
                return "exit"
        raise AssertionError("no end")

    def step(self):
        """One instruction, or one element of a repeated string instruction, after an interrupt
        where one comes and IF allows it."""
        if self.shadow:
            self.shadow = False
        elif self.interrupts and self.flags & IF and self.interrupts(self.steps):
            self.interrupt()
        self.steps += 1
        start = self.ip
        try:
            self._execute(start)
        except Lacking:
            raise AssertionError(f"instruction {self.memory[start]:02X} at {start:04X}") from None

    def _string(self, op, start, repeated):
        """One element of MOVS, STOS or LODS; repeated, IP stays until CX runs out."""
        r, wide = self.r, op & 1
        if repeated and r["cx"] == 0:
            return
        size = 2 if wide else 1
        step = -size if self.df else size
        if op in (0xA4, 0xA5):
            value = self.word(r["si"]) if wide else self.read(r["si"])
            self._put(("mem", r["di"]), wide, value)
            r["si"], r["di"] = r["si"] + step & 0xFFFF, r["di"] + step & 0xFFFF
        elif op in (0xAA, 0xAB):
            self._put(("mem", r["di"]), wide, r["ax"] if wide else r["ax"] & 0xFF)
            r["di"] = r["di"] + step & 0xFFFF
        else:
            value = self.word(r["si"]) if wide else self.read(r["si"])
            if wide:
                r["ax"] = value
            else:
                self.reg8(0, value)
            r["si"] = r["si"] + step & 0xFFFF
        if repeated:
            r["cx"] = r["cx"] - 1 & 0xFFFF
            if r["cx"]:
                self.ip = start

    def _execute(self, start):
        r = self.r
        op = self._fetch()
        if op < 0x40 and op & 7 < 6:
            alu, form = op >> 3, op & 7
            wide = form & 1
            if form < 4:                                  # op r/m, r and op r, r/m
                reg, operand = self._modrm()
                a, b = self._get(operand, wide), (self.reg16(reg) if wide else self.reg8(reg))
                if form & 2:
                    a, b = b, a
                value = self.alu(alu, a, b, wide)
                if alu != 7:
                    self._put(reg if form & 2 else operand, wide, value)
            else:                                         # op AL/AX, imm
                b = self._fetch_word() if wide else self._fetch()
                value = self.alu(alu, r["ax"] if wide else r["ax"] & 0xFF, b, wide)
                if alu != 7:
                    self._put(0, wide, value)
        elif 0x40 <= op <= 0x4F:                          # inc / dec r16: CF kept
            index, carry = op & 7, self.cf
            value = self.alu(0 if op < 0x48 else 5, self.reg16(index), 1, True)
            self._set(CF, carry)
            self.reg16(index, value)
        elif 0x50 <= op <= 0x57:
            # The 8086 pushes SP as it is after the decrement.
            if op == 0x54:
                self.push(r["sp"] - 2)
            else:
                self.push(self.reg16(op - 0x50))
        elif 0x58 <= op <= 0x5F:
            self.reg16(op - 0x58, self.pop())
        elif 0x70 <= op <= 0x7F or op == 0xEB or op == 0xE3 or 0xE0 <= op <= 0xE2:
            distance = self._signed8()
            if op == 0xEB:
                taken = True
            elif op == 0xE3:
                taken = r["cx"] == 0
            elif op >= 0xE0:                              # loopnz, loopz, loop
                r["cx"] = r["cx"] - 1 & 0xFFFF
                taken = r["cx"] != 0 and (op == 0xE2 or self.zf == (op == 0xE1))
            else:
                taken = self._condition(op - 0x70)
            if taken:
                self.ip = self.ip + distance & 0xFFFF
        elif op in (0x80, 0x81, 0x83):
            wide = op != 0x80
            alu, operand = self._modrm()
            a = self._get(operand, wide)
            b = self._fetch_word() if op == 0x81 else self._signed8() & 0xFFFF if op == 0x83 else self._fetch()
            value = self.alu(alu, a, b, wide)
            if alu != 7:
                self._put(operand, wide, value)
        elif op in (0x84, 0x85):                          # test r/m, r
            wide = op & 1
            reg, operand = self._modrm()
            self.alu(4, self._get(operand, wide), self.reg16(reg) if wide else self.reg8(reg), wide)
        elif op in (0x86, 0x87):                          # xchg r/m, r
            wide = op & 1
            reg, operand = self._modrm()
            a, b = self._get(operand, wide), (self.reg16(reg) if wide else self.reg8(reg))
            self._put(operand, wide, b)
            self._put(reg, wide, a)
        elif 0x88 <= op <= 0x8B:                          # mov
            wide = op & 1
            reg, operand = self._modrm()
            if op & 2:
                self._put(reg, wide, self._get(operand, wide))
            else:
                self._put(operand, wide, self.reg16(reg) if wide else self.reg8(reg))
        elif op == 0x8C:                                  # mov r/m, sreg: the PSP's segment, 0
            _, operand = self._modrm()
            self._put(operand, True, 0)
        elif op == 0x8D:                                  # lea
            reg, operand = self._modrm()
            self.reg16(reg, operand[1])
        elif 0x91 <= op <= 0x97:                          # xchg ax, r16
            index = op - 0x90
            r["ax"], r[WORDS[index]] = r[WORDS[index]], r["ax"]
        elif op == 0x90:
            pass
        elif op == 0x98:                                  # cbw
            r["ax"] = (r["ax"] & 0xFF) | (0xFF00 if r["ax"] & 0x80 else 0)
        elif op == 0x9C:
            self.push(self.pushed_flags())
        elif op == 0x9D:
            self.flags = self.pop() & SETTABLE[self.cpu] | ALWAYS_SET[self.cpu]
        elif op in (0xA0, 0xA1):                          # mov AL/AX, [imm16]
            address = self._fetch_word()
            self._put(0, op & 1, self.word(address) if op & 1 else self.read(address))
        elif op in (0xA2, 0xA3):                          # mov [imm16], AL/AX
            address = self._fetch_word()
            self._put(("mem", address), op & 1, r["ax"])
        elif op in (0xA4, 0xA5, 0xAA, 0xAB, 0xAC, 0xAD):
            self._string(op, start, repeated=False)
        elif op in (0xA8, 0xA9):                          # test AL/AX, imm
            wide = op & 1
            self.alu(4, r["ax"] if wide else r["ax"] & 0xFF, self._fetch_word() if wide else self._fetch(), wide)
        elif 0xB0 <= op <= 0xB7:
            self.reg8(op - 0xB0, self._fetch())
        elif 0xB8 <= op <= 0xBF:
            self.reg16(op - 0xB8, self._fetch_word())
        elif op == 0xC3:
            self.ip = self.pop()
        elif op in (0xC6, 0xC7):                          # mov r/m, imm
            wide = op & 1
            _, operand = self._modrm()
            self._put(operand, wide, self._fetch_word() if wide else self._fetch())
        elif op == 0xCD:
            number = self._fetch()
            if number == 0x20:                            # DOS 1's end
                self.ended = ("int20",)
                raise Stop
            if number != 0x21:
                raise AssertionError(f"int {number:02X}h at {start:04X}")
            self._dos()
        elif 0xD0 <= op <= 0xD3:
            wide = op & 1
            shift, operand = self._modrm()
            count = 1 if op < 0xD2 else r["cx"] & 0xFF
            self._put(operand, wide, self._shift(shift, self._get(operand, wide), count, wide))
        elif op == 0xE8:                                  # call rel16
            distance = self._fetch_word()
            self.push(self.ip)
            self.ip = self.ip + distance & 0xFFFF
        elif op == 0xE9:
            distance = self._fetch_word()
            self.ip = self.ip + distance & 0xFFFF
        elif op == 0xF3:                                  # rep, before MOVS, STOS or LODS
            string = self._fetch()
            if string not in (0xA4, 0xA5, 0xAA, 0xAB, 0xAC, 0xAD):
                raise AssertionError(f"rep {string:02X} at {start:04X}")
            self._string(string, start, repeated=True)
        elif op in (0xF5, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD):
            if op == 0xF5:
                self._set(CF, not self.cf)
            else:
                bit = {0xF8: CF, 0xF9: CF, 0xFA: IF, 0xFB: IF, 0xFC: DF, 0xFD: DF}[op]
                self._set(bit, op & 1)
                if op == 0xFB:
                    self.shadow = True                    # none before the next instruction
        elif op in (0xF6, 0xF7):                          # test, not, neg r/m, imm
            wide = op & 1
            kind, operand = self._modrm()
            value = self._get(operand, wide)
            if kind == 0:
                self.alu(4, value, self._fetch_word() if wide else self._fetch(), wide)
            elif kind == 2:
                self._put(operand, wide, ~value)
            elif kind == 3:
                self._put(operand, wide, self.alu(5, 0, value, wide))
            else:
                raise Lacking
        elif op in (0xFE, 0xFF):
            wide = op & 1
            kind, operand = self._modrm()
            if kind < 2:                                  # inc / dec: CF kept
                carry = self.cf
                self._put(operand, wide, self.alu(0 if kind == 0 else 5, self._get(operand, wide), 1, wide))
                self._set(CF, carry)
            elif wide and kind == 2:                      # call r/m16
                target = self._get(operand, True)
                self.push(self.ip)
                self.ip = target
            elif wide and kind == 4:                      # jmp r/m16
                self.ip = self._get(operand, True)
            elif wide and kind == 6:
                self.push(self._get(operand, True))
            else:
                raise Lacking
        else:
            raise Lacking
