"""A real kernel's own state as KSTATE.COM wrote it: the memory-block chain, the file table, the
busy and critical-error flags."""

from dataclasses import dataclass


@dataclass
class KernelState:
    chain_ends_well: bool   # every block header M or Z, the last Z
    blocks: int
    files_in_use: int       # file-table entries with a handle count
    files_in_all: int
    busy: int               # the busy flag (34h), 0 between calls
    critical: int           # the critical-error flag before it

    @classmethod
    def parse(cls, data: bytes) -> "KernelState":
        if len(data) != 10:
            raise AssertionError(f"the kernel state is {len(data)} bytes, not 10: KSTATE did not run")
        return cls(chain_ends_well=data[0] == 1, blocks=int.from_bytes(data[1:3], "little"),
                   files_in_use=int.from_bytes(data[3:5], "little"),
                   files_in_all=int.from_bytes(data[5:7], "little"), busy=data[7],
                   critical=data[8])

    def unsound_against(self, before: "KernelState") -> str:
        """What is wrong with this state, taken after a run, against the one before it; "" when
        nothing is."""
        problems = []
        if not self.chain_ends_well:
            problems.append(f"the memory-block chain is broken after {self.blocks} blocks")
        if self.files_in_use > before.files_in_use:
            problems.append(f"{self.files_in_use} file-table entries in use, "
                            f"{before.files_in_use} before")
        if self.busy or self.critical:
            problems.append(f"busy flag {self.busy}, critical-error flag {self.critical}")
        return "; ".join(problems)
