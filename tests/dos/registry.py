"""The end-to-end cases by name: single cases, and tables of cases that share one check. A case
runs on every system unless it says it runs on DOSBox alone, and why, in one word (what it needs
that only DOSBox has: "ver" for `ver set`, "machine" for a display adapter, "cycles" for emulated
time, "loadfix", "tables" for DOSBox's own DOS tables)."""

from dataclasses import dataclass

from rig import DOSBOX, REAL, SYSTEMS


@dataclass
class Case:
    run: object
    systems: tuple
    dosbox_only: str = None   # the reason, when it runs on DOSBox alone


CASES = {}


def case(name: str, dosbox_only: str = None, real_only: bool = False):
    """real_only: what only a real kernel shows (DOSBox raises no int 24h, enforces no read-only
    file)."""
    def register(function):
        if name in CASES:
            raise ValueError(f"two cases named {name}")
        systems = (DOSBOX,) if dosbox_only else REAL if real_only else SYSTEMS
        CASES[name] = Case(function, systems, dosbox_only)
        return function
    return register


def table(prefix: str, rows: dict, dosbox_only: str = None, real_only: bool = False):
    """Registers the decorated check once for each row: {name: keyword arguments}; a row's own
    "dosbox_only" keeps that row to DOSBox."""
    def register(check):
        for name, arguments in rows.items():
            arguments = dict(arguments)
            only = arguments.pop("dosbox_only", dosbox_only)
            case(f"{prefix}.{name}", only, real_only)(lambda check=check, arguments=arguments: check(**arguments))
        return check
    return register
