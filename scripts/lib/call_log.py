"""The stamps CALLTIME.COM writes (layout in tests/dos/helpers/calltime.S), paired into calls."""

from dataclasses import dataclass

HEAD_SIZE = 16
STAMP_SIZE = 12
RETURN, CARRY, DRY, VIDEO = 1, 2, 4, 8
TIMER_HZ = 1193182  # fine-time units a second: the timer's input clock


@dataclass
class Call:
    function: int   # AH
    caller: int     # the caller's code segment
    start: int      # fine time on the way in and on the way back
    end: int
    bx: int         # at the start
    cx: int
    ax: int         # at the return
    carry: bool
    dry: bool       # stamped, not passed to DOS
    video: bool = False  # an int 10h call (CALLTIME /A), not a DOS one


@dataclass
class Log:
    helper: int     # CALLTIME's own code segment
    calls: list     # in the order they started


def word(data: bytes, at: int) -> int:
    return int.from_bytes(data[at:at + 2], "little")


def parse(data: bytes) -> Log:
    if len(data) < HEAD_SIZE or data[:2] != b"CT":
        raise ValueError("no call log: CALLTIME wrote no head")
    count = word(data, 4)
    if data[6]:
        raise ValueError("the call log lost stamps: CALLTIME had too little room")
    if len(data) != HEAD_SIZE + count * STAMP_SIZE:
        raise ValueError(f"call log of {len(data)} bytes for {count} stamps")
    open_calls, calls, last_time = [], [], 0
    for at in range(HEAD_SIZE, len(data), STAMP_SIZE):
        function, what, caller = data[at], data[at + 1], word(data, at + 2)
        first, second = word(data, at + 4), word(data, at + 6)
        time = int.from_bytes(data[at + 8:at + 12], "little")
        if time < last_time:
            raise ValueError(f"stamp {(at - HEAD_SIZE) // STAMP_SIZE} goes back in time")
        last_time = time
        if not what & RETURN:
            call = Call(function, caller, time, None, first, second, None, False, bool(what & DRY),
                        bool(what & VIDEO))
            open_calls.append(call)
            calls.append(call)
            continue
        last = open_calls[-1] if open_calls else None
        if not last or (last.function, last.caller, last.video) != (function, caller, bool(what & VIDEO)):
            raise ValueError(f"a return of {function:02X}h from {caller:04X} that no start matches")
        call = open_calls.pop()
        call.end, call.ax, call.carry = time, first, bool(what & CARRY)
    if open_calls:
        raise ValueError(f"{len(open_calls)} calls started and never returned")
    return Log(word(data, 2), calls)
