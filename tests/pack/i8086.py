"""Just enough of an 8086 in real mode to run the unpacking stub at the front of QUORBEL.COM:
one segment (CS = DS = ES = SS = the PSP), the instructions the stub uses, and a DOS that answers
30h, 4Ah, 06h and 4Ch. Every byte read or written outside the program's block is recorded."""

WORDS = ["ax", "cx", "dx", "bx", "sp", "bp", "si", "di"]


class Stop(Exception):
    pass


class Machine:
    def __init__(self, program: bytes, block: int, version=(5, 0), grow_to=None):
        """BLOCK: paragraphs DOS gave, PSP included; GROW_TO: the most a 4Ah may grow it to."""
        self.memory = bytearray(0x10000)
        self.memory[0x100:0x100 + len(program)] = program
        self.block, self.grow_to, self.version = block, grow_to if grow_to is not None else block, version
        self.memory[2:4] = block.to_bytes(2, "little")  # the PSP at segment 0
        self.r = dict.fromkeys(WORDS, 0)
        self.r["sp"] = min(block * 16, 0x10000) - 2 & 0xFFFF
        self.ip, self.cf, self.zf, self.sf, self.df = 0x100, 0, 0, 0, 0
        self.printed, self.calls, self.outside, self.ended = bytearray(), [], [], None
        # The stream bytes not yet read once the stub jumps to its decoder with SI at the stream
        # and AX at the decoder, right behind it; and any written over before it was read.
        self.unread, self.overrun = set(), []

    # Memory, checked against the block as it is at each access.
    def _check(self, address):
        if address >= self.block * 16 and address >= 0x100:
            self.outside.append(address)

    def read(self, address):
        self._check(address)
        self.unread.discard(address)
        return self.memory[address & 0xFFFF]

    def write(self, address, value):
        self._check(address)
        if address in self.unread:
            self.overrun.append(address)
        self.memory[address & 0xFFFF] = value & 0xFF

    def word(self, address):
        return self.read(address) | self.read(address + 1) << 8

    def byte_reg(self, index, value=None):
        name = WORDS[index & 3]
        shift = 8 if index >= 4 else 0
        if value is None:
            return self.r[name] >> shift & 0xFF
        self.r[name] = self.r[name] & ~(0xFF << shift) | (value & 0xFF) << shift

    def push(self, value):
        self.r["sp"] = self.r["sp"] - 2 & 0xFFFF
        self.write(self.r["sp"], value)
        self.write(self.r["sp"] + 1, value >> 8)

    def pop(self):
        value = self.word(self.r["sp"])
        self.r["sp"] = self.r["sp"] + 2 & 0xFFFF
        return value

    def _flags8(self, value):
        self.zf, self.sf = int(value & 0xFF == 0), value >> 7 & 1

    def _dos(self):
        ah, al = self.r["ax"] >> 8, self.r["ax"] & 0xFF
        self.calls.append(ah)
        if ah == 0x30:
            self.r["ax"] = self.version[1] << 8 | self.version[0]
        elif ah == 0x4A:
            if self.r["bx"] <= self.grow_to:
                self.block, self.cf = self.r["bx"], 0
            else:
                self.r["ax"], self.r["bx"], self.cf = 8, self.grow_to, 1
        elif ah == 0x06:
            self.printed.append(self.r["dx"] & 0xFF)
        elif ah == 0x4C:
            self.ended = ("exit", al)
            raise Stop
        else:
            raise AssertionError(f"DOS call {ah:02X}h")

    def run(self, until, limit=5_000_000):
        """Runs to IP = UNTIL (or an end): returns the reason."""
        for _ in range(limit):
            if self.ip == until:
                return "reached"
            if self.ip == 0:
                self.ended = ("psp0",)
                return "psp0"
            try:
                self.step()
            except Stop:
                return "exit"
        raise AssertionError("no end")

    def step(self):
        m, r, ip = self.read, self.r, self.ip
        op = m(ip)
        if op == 0xB4 or op == 0xB2 or op == 0xB0:       # mov r8, imm8 (AH, DL, AL)
            self.byte_reg({0xB4: 4, 0xB2: 2, 0xB0: 0}[op], m(ip + 1))
            self.ip += 2
        elif 0xB8 <= op <= 0xBF:                          # mov r16, imm16
            r[WORDS[op - 0xB8]] = self.word(ip + 1)
            self.ip += 3
        elif op == 0xCD and m(ip + 1) == 0x21:
            self.ip += 2
            self._dos()
        elif op == 0x3C:                                  # cmp al, imm8
            value = (r["ax"] & 0xFF) - m(ip + 1)
            self.cf = int(value < 0)
            self._flags8(value)
            self.ip += 2
        elif op == 0x3D:                                  # cmp ax, imm16
            value = r["ax"] - self.word(ip + 1)
            self.cf, self.zf, self.sf = int(value < 0), int(value & 0xFFFF == 0), value >> 15 & 1
            self.ip += 3
        elif op in (0x72, 0x73, 0x74, 0x75, 0x78, 0x79, 0xEB):
            distance = m(ip + 1) - (256 if m(ip + 1) > 127 else 0)
            taken = {0x72: self.cf, 0x73: not self.cf, 0x74: self.zf, 0x75: not self.zf,
                     0x78: self.sf, 0x79: not self.sf, 0xEB: True}[op]
            self.ip = (ip + 2 + distance) & 0xFFFF if taken else ip + 2
        elif op == 0x31 and m(ip + 1) == 0xC0:            # xor ax, ax
            r["ax"], self.cf, self.zf = 0, 0, 1
            self.ip += 2
        elif op == 0xFF and m(ip + 1) == 0xE0:            # jmp ax
            self.ip = r["ax"]
            self.unread = set(range(r["si"], r["ax"]))
        elif op == 0xA1:                                  # mov ax, [imm16]
            r["ax"] = self.word(self.word(ip + 1))
            self.ip += 3
        elif op == 0x8C and m(ip + 1) == 0xCA:            # mov dx, cs
            r["dx"] = 0
            self.ip += 2
        elif op == 0x29 and m(ip + 1) >= 0xC0:            # sub r16, r16
            modrm = m(ip + 1)
            target, source = WORDS[modrm & 7], WORDS[modrm >> 3 & 7]
            value = r[target] - r[source]
            self.cf, r[target] = int(value < 0), value & 0xFFFF
            self.zf, self.sf = int(r[target] == 0), r[target] >> 15
            self.ip += 2
        elif op in (0xFC, 0xFD):
            self.df = op - 0xFC
            self.ip += 1
        elif op == 0xF3 and m(ip + 1) == 0xA4:            # rep movsb
            step = -1 if self.df else 1
            while r["cx"]:
                self.write(r["di"], self.read(r["si"]))
                r["si"], r["di"] = r["si"] + step & 0xFFFF, r["di"] + step & 0xFFFF
                r["cx"] -= 1
            self.ip += 2
        elif 0x50 <= op <= 0x57:
            self.push(r[WORDS[op - 0x50]])
            self.ip += 1
        elif 0x58 <= op <= 0x5F:
            r[WORDS[op - 0x58]] = self.pop()
            self.ip += 1
        elif op == 0xE8:                                  # call rel16
            self.push(ip + 3)
            self.ip = ip + 3 + self.word(ip + 1) & 0xFFFF
        elif op == 0xC3:
            self.ip = self.pop()
        elif op in (0x00, 0x10) and m(ip + 1) == 0xD2:    # add / adc dl, dl
            value = (r["dx"] & 0xFF) * 2 + (self.cf if op == 0x10 else 0)
            self.cf = value >> 8
            self.byte_reg(2, value)
            self._flags8(value)
            self.ip += 2
        elif op == 0x8A and m(ip + 1) == 0x14:            # mov dl, [si]
            self.byte_reg(2, self.read(r["si"]))
            self.ip += 2
        elif 0x40 <= op <= 0x47:                          # inc r16: CF kept
            name = WORDS[op - 0x40]
            r[name] = r[name] + 1 & 0xFFFF
            self.zf, self.sf = int(r[name] == 0), r[name] >> 15
            self.ip += 1
        elif op == 0xD1 and m(ip + 1) == 0xD1:            # rcl cx, 1
            value = r["cx"] * 2 + self.cf
            self.cf, r["cx"] = value >> 16, value & 0xFFFF
            self.ip += 2
        elif op == 0xAC:                                  # lodsb
            self.byte_reg(0, self.read(r["si"]))
            r["si"] = r["si"] + (-1 if self.df else 1) & 0xFFFF
            self.ip += 1
        elif op == 0x88 and m(ip + 1) >= 0xC0:            # mov r8, r8
            modrm = m(ip + 1)
            self.byte_reg(modrm & 7, self.byte_reg(modrm >> 3 & 7))
            self.ip += 2
        elif op == 0x89 and m(ip + 1) >= 0xC0:            # mov r16, r16
            modrm = m(ip + 1)
            r[WORDS[modrm & 7]] = r[WORDS[modrm >> 3 & 7]]
            self.ip += 2
        elif op == 0xFE and 0xC8 <= m(ip + 1) <= 0xCF:    # dec r8: CF kept
            index = m(ip + 1) - 0xC8
            value = self.byte_reg(index) - 1 & 0xFF
            self.byte_reg(index, value)
            self._flags8(value)
            self.ip += 2
        elif op == 0x84 and m(ip + 1) == 0xC0:            # test al, al
            self.cf = 0
            self._flags8(r["ax"] & 0xFF)
            self.ip += 2
        else:
            raise AssertionError(f"instruction {op:02X} at {ip:04X}")
