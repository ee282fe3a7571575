"""The program's two passes over the listing, and the bare reads of the same bytes, timed from the
calls CALLTIME stamped (call_log.py).

Every span runs from the fine time an open starts to the start of the call after its last read,
so it holds the open, its reads and no more: one stamped call per read and one for the open. The
stamping's own time for each call, measured on CALLTIME's dry calls, is taken out.
"""

from dataclasses import dataclass
from statistics import mean

OPEN, CLOSE, READ, EXEC, SEARCH, DELETE = 0x3D, 0x3E, 0x3F, 0x4B, 0x4E, 0x41


@dataclass
class Span:
    time: float     # fine-time units, the stamping taken out
    reads: list     # the read calls, in order

    @property
    def bytes(self) -> int:
        return sum(call.ax for call in self.reads)


@dataclass
class Stamping:
    per_call: float  # fine time a stamped call adds to the program that makes it
    in_call: float   # fine time between its two stamps with nothing in between


def stamping(log) -> Stamping:
    dry = [call for call in log.calls if call.dry]
    if len(dry) < 2:
        raise ValueError("the call log has no dry calls to weigh the stamping with")
    return Stamping(per_call=(dry[-1].start - dry[0].start) / (len(dry) - 1),
                    in_call=mean(call.end - call.start for call in dry))


def program_calls(log) -> list:
    """The calls of the program CALLTIME ran: those of the first code segment other than its own."""
    others = [call for call in log.calls if call.caller != log.helper]
    if not others:
        raise ValueError("the program made no call that CALLTIME stamps")
    return [call for call in others if call.caller == others[0].caller]


def span(calls: list, opened: int, reads_wanted, stamp: Stamping, what: str) -> Span:
    """From the open at calls[opened]: its reads (all, or the first reads_wanted) up to the next
    call that is no read of its handle, or up to the read after the last one wanted."""
    handle = calls[opened].ax
    reads, after = [], None
    for call in calls[opened + 1:]:
        if call.function != READ or call.bx != handle or len(reads) == reads_wanted:
            after = call
            break
        reads.append(call)
    if after is None:
        raise ValueError(f"{what}: no call after its reads ends it")
    time = after.start - calls[opened].start - (len(reads) + 1) * stamp.per_call
    return Span(time, reads)


def opens(calls: list) -> list:
    return [i for i, call in enumerate(calls) if call.function == OPEN and not call.carry]


def passes(log) -> tuple:
    """The counting pass (open to close) and the picking pass (open to the copy command's exec,
    or to a close before it)."""
    calls, stamp = program_calls(log), stamping(log)
    opened = opens(calls)
    if len(opened) < 2:
        raise ValueError(f"the program opened the listing {len(opened)} times, not twice")
    counting = span(calls, opened[0], None, stamp, "the counting pass")
    closing = calls[opened[0] + 1 + len(counting.reads)]
    if closing.function != CLOSE:
        raise ValueError(f"the counting pass ends with {closing.function:02X}h, not a close")
    picking = span(calls, opened[1], None, stamp, "the picking pass")
    ending = calls[opened[1] + 1 + len(picking.reads)]
    if ending.function not in (CLOSE, EXEC):
        raise ValueError(f"the picking pass ends with {ending.function:02X}h, not a close or the "
                         f"copy's exec")
    return counting, picking


def bare_reads(log, reads_wanted: int) -> Span:
    """The reader's open and its first reads_wanted reads."""
    calls, stamp = program_calls(log), stamping(log)
    opened = opens(calls)
    if not opened:
        raise ValueError("the reader opened nothing")
    bare = span(calls, opened[0], reads_wanted, stamp, "the bare reads")
    if len(bare.reads) != reads_wanted:
        raise ValueError(f"the reader made {len(bare.reads)} reads, not {reads_wanted}")
    return bare


def read_cost(log) -> float:
    """Fine time DOS takes for one full 512-byte read of the reader, the stamping taken out."""
    stamp = stamping(log)
    full = [call for call in program_calls(log) if call.function == READ and call.ax == 512]
    if not full:
        raise ValueError("the reader made no 512-byte read")
    return mean(call.end - call.start for call in full) - stamp.in_call


def in_dos(span_: Span, log) -> float:
    """Fine time DOS itself took for the span's reads."""
    stamp = stamping(log)
    return sum(call.end - call.start for call in span_.reads) - len(span_.reads) * stamp.in_call


@dataclass
class Job:
    own: float      # fine-time units: the job's run less the programs it ran, stamping taken out
    listing: float  # the first program it ran: the interpreter's DIR
    copy: float     # the second: the copy command


def job_times(log) -> Job:
    """The run CALLTIME made of the program, split into the two programs the program ran and its
    own time: the loading and ending of the program count as its own."""
    runs = [call for call in log.calls if call.caller == log.helper and call.function == EXEC]
    if len(runs) != 1:
        raise ValueError(f"CALLTIME ran {len(runs)} programs, not one")
    calls = program_calls(log)
    execs = [call for call in calls if call.function == EXEC]
    if len(execs) != 2:
        raise ValueError(f"the program ran {len(execs)} programs, not the DIR and the copy")
    stamp = stamping(log)
    own = runs[0].end - runs[0].start - sum(call.end - call.start for call in execs)
    return Job(own - len(calls) * stamp.per_call, *(call.end - call.start for call in execs))


def needed_calls(job, loading) -> float:
    """The fine time of the calls a job cannot do without: loading and ending (the one program
    that CALLTIME ran in LOADING's log, one that ends at once), and from JOB's log (every DOS call
    stamped) its first two opens that succeeded, its first two closes, all its reads, its first
    search and its first deletion, each as DOS took it."""
    runs = [call for call in loading.calls if call.caller == loading.helper and call.function == EXEC]
    if len(runs) != 1:
        raise ValueError(f"CALLTIME ran {len(runs)} programs, not the one that ends at once")
    stamp = stamping(job)
    calls = [call for call in program_calls(job) if not call.video]
    needed = ([call for call in calls if call.function == OPEN and not call.carry][:2]
              + [call for call in calls if call.function == CLOSE][:2]
              + [call for call in calls if call.function == READ]
              + [call for call in calls if call.function == SEARCH][:1]
              + [call for call in calls if call.function == DELETE][:1])
    return runs[0].end - runs[0].start + sum(call.end - call.start - stamp.in_call for call in needed)
