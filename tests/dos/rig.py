"""The DOS a case runs on: DOSBox, or a real kernel in QEMU. e2e.py names it before each case;
a case builds its Scenario, runs it here and may ask which system it is on for the facts that
differ between them by their nature."""

import dosbox_rig
import realdos_rig
from dosbox_rig import Result, Scenario  # noqa: F401  (the cases take both from here)

DOSBOX = "dosbox"
REAL = tuple(realdos_rig.SYSTEMS)        # freedos, edrdos
SYSTEMS = (DOSBOX, *REAL)

_current = DOSBOX


def use(system: str) -> None:
    global _current
    if system not in SYSTEMS:
        raise ValueError(f"no system {system}")
    _current = system


def system() -> str:
    return _current


def real() -> bool:
    """A real kernel: read-only files enforced, int 24h raised, writes buffered."""
    return _current != DOSBOX


def run(scenario: Scenario) -> Result:
    if _current == DOSBOX:
        return dosbox_rig.run(scenario)
    return realdos_rig.run(scenario, _current)
