"""The system a case runs on (systems.py has one record each): e2e.py names it before each case; a
case builds its Scenario, runs it here, and asks the records of the runner, the kernel and the
interpreter for the facts in which systems differ by their nature."""

import dosbox_rig
import realdos_rig
from scenario import Result, Scenario  # noqa: F401  (the cases take both from here)
from systems import DOSBOX, SYSTEMS

_current = SYSTEMS[DOSBOX]


def use(name: str) -> None:
    global _current
    if name not in SYSTEMS:
        raise ValueError(f"no system {name}; there are {', '.join(SYSTEMS)}")
    _current = SYSTEMS[name]


def system():
    return _current


def runner():
    return _current.runner


def kernel():
    return _current.kernel


def interpreter():
    return _current.interpreter


def run(scenario: Scenario) -> Result:
    if _current.runner is SYSTEMS[DOSBOX].runner:
        return dosbox_rig.run(scenario)
    return realdos_rig.run(scenario, _current.name)
