"""The end-to-end cases by name: single cases, and tables of cases that share one check. A case runs
on every system whose record offers what it needs (systems.NEEDS: "machine" for a display adapter
other than a VGA, "cycles" for emulated time, "version" for a kernel told which version to report,
"disk_errors" and "read_only" for a real kernel's int 24h and read-only files, "listing" for a DIR
that knows /B), or that it lacks ("no_listing")."""

from dataclasses import dataclass

from systems import NEEDS, SYSTEMS


@dataclass
class Case:
    run: object
    needs: tuple
    systems: tuple   # the names of the systems it runs on


CASES = {}


def case(name: str, needs=()):
    needs = (needs,) if isinstance(needs, str) else tuple(needs)
    unknown = [need for need in needs if need.removeprefix("no_") not in NEEDS]
    if unknown:
        raise ValueError(f"{name}: no need {unknown} in systems.NEEDS")

    def register(function):
        if name in CASES:
            raise ValueError(f"two cases named {name}")
        CASES[name] = Case(function, needs, systems_for(needs))
        return function
    return register


def systems_for(needs, systems=SYSTEMS) -> tuple:
    """The names of the systems that offer every one of NEEDS."""
    return tuple(s.name for s in systems.values() if all(s.offers(need) for need in needs))


def table(prefix: str, rows: dict, needs=()):
    """Registers the decorated check once for each row: {name: keyword arguments}; a row's own
    "needs" adds to the table's."""
    needs = (needs,) if isinstance(needs, str) else tuple(needs)

    def register(check):
        for name, arguments in rows.items():
            arguments = dict(arguments)
            more = arguments.pop("needs", ())
            more = (more,) if isinstance(more, str) else tuple(more)
            case(f"{prefix}.{name}", (*needs, *more))(
                lambda check=check, arguments=arguments: check(**arguments))
        return check
    return register


def kept_to(system: str, cases=CASES, systems=SYSTEMS) -> dict:
    """The cases that run on SYSTEM alone, each with the needs that no other system offers."""
    others = [s for s in systems.values() if s.name != system]
    return {name: [need for need in c.needs if not any(s.offers(need) for s in others)]
            for name, c in cases.items() if c.systems == (system,)}
