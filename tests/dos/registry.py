"""The end-to-end cases by name: single cases, and tables of cases that share one check. A case
runs on every system unless it says it runs on DOSBox alone, and why, in one word (what it needs
that only DOSBox has: "ver" for `ver set`, "machine" for a display adapter, "cycles" for emulated
time, "loadfix", "tables" for DOSBox's own DOS tables)."""

from dataclasses import dataclass

from rig import DOSBOX, SYSTEMS


@dataclass
class Case:
    run: object
    systems: tuple
    dosbox_only: str = None   # the reason, when it runs on DOSBox alone


CASES = {}


def case(name: str, dosbox_only: str = None):
    def register(function):
        if name in CASES:
            raise ValueError(f"two cases named {name}")
        CASES[name] = Case(function, (DOSBOX,) if dosbox_only else SYSTEMS, dosbox_only)
        return function
    return register


def table(prefix: str, rows: dict, dosbox_only: str = None):
    """Registers the decorated check once for each row: {name: keyword arguments}; a row's own
    "dosbox_only" keeps that row to DOSBox."""
    def register(check):
        for name, arguments in rows.items():
            arguments = dict(arguments)
            only = arguments.pop("dosbox_only", dosbox_only)
            case(f"{prefix}.{name}", only)(lambda check=check, arguments=arguments: check(**arguments))
        return check
    return register
