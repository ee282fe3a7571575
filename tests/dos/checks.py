"""Assertions that say what differed, for bytes, statuses, files and screens."""


def equal(got, expected, what: str) -> None:
    if got != expected:
        raise AssertionError(f"{what}:\n  expected {expected!r}\n  got      {got!r}")


def true(condition, what: str) -> None:
    if not condition:
        raise AssertionError(what)


def status(result, name: str, expected: int) -> None:
    equal(result.statuses.get(name), expected, f"ERRORLEVEL after {name}")


def output(result, name: str, expected: bytes) -> None:
    equal(result.files.get(name), expected, f"bytes of {name}")


def no_listing_left(result) -> None:
    true("RANDOM" not in result.files, "the listing file RANDOM is left in C:\\")


def row(screen, number: int, text: str, attribute=None) -> None:
    """Row NUMBER (from 0) shows TEXT, and, if given, every character of it in ATTRIBUTE."""
    got = screen.text(number)
    if got != text:
        raise AssertionError(f"row {number}: expected {text!r}, got {got!r}\n{screen.show()}")
    if attribute is not None:
        colours = screen.attribute_of_text(number)
        if colours != {attribute}:
            found = ", ".join(f"{a:02X}h" for a in sorted(colours))
            raise AssertionError(f"row {number} {text!r}: expected attribute {attribute:02X}h, "
                                 f"got {found}\n{screen.show()}")


def rows(screen, expected: dict) -> None:
    """Rows given as {number: text} or {number: (text, attribute)}; rows not given are blank."""
    for number in range(screen.rows):
        want = expected.get(number, "")
        text, attribute = want if isinstance(want, tuple) else (want, None)
        row(screen, number, text, attribute)


def cursor(screen, position, shape=None) -> None:
    equal(screen.cursor, position, "cursor row and column")
    if shape is not None:
        equal(screen.cursor_shape, shape, "cursor start and end line")
