"""The end-to-end cases by name: single cases, and tables of cases that share one check."""

CASES = {}


def case(name: str):
    def register(function):
        if name in CASES:
            raise ValueError(f"two cases named {name}")
        CASES[name] = function
        return function
    return register


def table(prefix: str, rows: dict):
    """Registers the decorated check once for each row: {name: keyword arguments}."""
    def register(check):
        for name, arguments in rows.items():
            case(f"{prefix}.{name}")(lambda check=check, arguments=arguments: check(**arguments))
        return check
    return register
