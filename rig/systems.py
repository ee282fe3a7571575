"""Every DOS system the cases run on, one record each: what runs it (DOSBox, or QEMU booting a real
kernel), the kernel and the command interpreter, each with its files, how it is booted and every
nature in which it differs from the others. A case asks the current record (rig.kernel(), ...)
for a fact; a record that does not hold it fails the case, naming both, so that a new system
never borrows another's answers. Adding a system is one System below, and a record for a kernel
or an interpreter not yet here."""

from dataclasses import dataclass


class MissingFact(AssertionError):
    """A case asked a record for a fact it does not hold."""


class Record:
    """Facts by name."""

    def __init__(self, name: str, **facts):
        self.name = name
        self.__dict__.update(facts)

    def __getattr__(self, fact):  # only for names the record does not hold
        if fact.startswith("__"):
            raise AttributeError(fact)
        raise MissingFact(f"the record of {self.name} holds no fact '{fact}'")


# DOSBox 0.74, which is its own kernel and interpreter as well; and QEMU booting a real kernel from
# a floppy, its interpreter and tools on D:.
DOSBOX_RUNNER = Record(
    "DOSBox",
    machines=True,            # display adapters other than a VGA (cga, ega, hercules, ...)
    fixed_cycles=True,        # emulated time that counts instructions
    cd_rom=True,              # a folder mounted as a CD-ROM drive, which refuses every deletion
    clock_counts_instructions=True)
QEMU_RUNNER = Record(
    "QEMU",
    machines=False, fixed_cycles=False, cd_rom=False,
    clock_counts_instructions=False)  # the guest clock follows the host's, whatever its load


DOSBOX_KERNEL = Record(
    "DOSBox's DOS",
    version=(5, 0),
    tells_version=True,          # `ver set`
    raises_disk_errors=False,    # never an int 24h
    enforces_read_only=False,    # 41h deletes read-only files, 4301h changes nothing
    keeps_attributes=False,      # a mounted folder keeps no hidden, system or read-only bit
    loader_room=0,               # loads a .COM into any block that holds its file
    takes_ctrl_c_at_buffer_head=False,
    break_echo="",
    name_parse_takes_backslashes=True)  # 29h takes a path's backslashes into the name

FREEDOS_KERNEL = Record(
    "FreeDOS kernel 2043",
    folder="freedos-1.3", boot="kernel_sys", files=("KERNEL.SYS", "BOOT12.BIN"),
    # Its config block (the bytes "CONFIG" at 2): no drive table shown, no wait for F5 or F8.
    kernel_patch={0x0B: 0, 0x0C: 0},
    config_name="FDCONFIG.SYS", config=(),
    tools=(("freedos-1.3", "BIN/*"),),
    hard_disk=dict(format=(), oem=None, type_below_32mb=0x06),
    shell_tail_limit=None,
    version=(7, 10),
    tells_version=True,          # VERSION=x.yy in FDCONFIG.SYS, and it still behaves as itself
    version_line="VERSION={}.{:02}",
    raises_disk_errors=True, enforces_read_only=True, keeps_attributes=True,
    # Once a not-ready hard disk's 36h has been failed, the drive's next 36h and searches are
    # answered from what the kernel holds, without the disk; a deletion still meets it.
    trusts_a_failed_hard_disk=True,
    loader_room=0,
    # A Ctrl-C at the head of the BIOS buffer is the kernel's, even around a program that makes
    # no call; a Ctrl-Break that ends a 0Ch/07h wait is echoed.
    takes_ctrl_c_at_buffer_head=True,
    break_echo="^C",
    name_parse_takes_backslashes=False)

EDRDOS_KERNEL = Record(
    "Enhanced DR-DOS 20250427",
    folder="edrdos-20250427", boot="kernel_sys", files=("KERNEL.SYS", "BOOT12.BIN"),
    kernel_patch={},
    config_name="CONFIG.SYS",
    config=("SWITCHES=/F",),     # no two-second wait for F5 or F8 at boot
    tools=(("edrdos-20250427", "BIN/*"),),
    hard_disk=dict(format=(), oem=None, type_below_32mb=0x06),
    shell_tail_limit=None,
    version=(7, 10), tells_version=False,
    raises_disk_errors=True, enforces_read_only=True, keeps_attributes=True,
    trusts_a_failed_hard_disk=False,  # every search meets the drive again
    loader_room=47,              # measured: 47 paragraphs past a file of 401
    takes_ctrl_c_at_buffer_head=True,
    break_echo="",
    name_parse_takes_backslashes=False)

MSDOS4_KERNEL = Record(
    "MS-DOS 4.00",
    folder="msdos-4.00", boot="io_sys", files=("IO.SYS", "MSDOS.SYS", "MSBOOT.BIN"),
    config_name="CONFIG.SYS", config=(),
    # Its ATTRIB.EXE knows only +R and +A: FreeDOS's ATTRIB.COM beside it is found first.
    tools=(("msdos-4.00", "BIN/*"), ("freedos-1.3", "BIN/ATTRIB.COM")),
    # IO.SYS trusts a hard disk's BPB only under an OEM name of MS-DOS 3.1 or later (else it
    # makes up a layout of its own), one reserved sector, no alignment.
    hard_disk=dict(format=("-R", "1", "-a"), oem=b"MSDOS5.0", type_below_32mb=0x04),
    shell_tail_limit=31,         # IO.SYS keeps only that much of SHELL='s arguments
    version=(4, 0), tells_version=False,
    raises_disk_errors=True, enforces_read_only=True, keeps_attributes=True,
    trusts_a_failed_hard_disk=False,  # every 36h meets the drive again
    loader_room=0, name_parse_takes_backslashes=False, takes_ctrl_c_at_buffer_head=False,
    break_echo="")


def dosbox_copy_report(source: bytes, name: bytes, output: bytes, current: bytes) -> bytes:
    return b" " + name + b"\r\n   1 File(s) copied.\r\n"


def freecom_copy_report(source: bytes, name: bytes, output: bytes, current: bytes) -> bytes:
    return source + b"\\" + name + b" =>> " + output + b"\r\n"


def svarcom_copy_report(source: bytes, name: bytes, output: bytes, current: bytes) -> bytes:
    target = output if b":" in output else current + output
    return source + b"\\" + name + b" > " + target + b"\r\n1 file(s) copied\r\n"


# What "copy FILE WORDS..." prints when no word but the last names a file, and the word it copies
# FILE to: DOSBox's COPY copies FILE to the last word, reports the next word missing and keeps the
# copy; FreeCOM copies each word but the last to it in turn and, one missing, keeps nothing;
# SvarCOM takes no more than two words.
def dosbox_copy_of_many_words(file: bytes, words: list) -> tuple:
    name = file.rpartition(b"\\")[2]
    return b" " + name + b"\r\nFile " + words[0] + b" not found.\r\n", words[-1]


def freecom_copy_of_many_words(file: bytes, words: list) -> tuple:
    return file + b" =>> " + words[-1] + b"\r\n", None


def svarcom_copy_of_many_words(file: bytes, words: list) -> tuple:
    return b"Invalid syntax\r\n", None


DOSBOX_COMMAND = Record(
    "DOSBox's COMMAND.COM",
    path="Z:\\COMMAND.COM",
    lists_bare=True,
    command_output_prefix=b"",
    copy_report=dosbox_copy_report,
    copy_of_many_words=dosbox_copy_of_many_words,
    missing_folder_listing=b"",  # DIR of a missing folder: an empty listing, nothing on screen
    tail_tab=b"\t",
    resizes_at_start=1,          # resizes of its own block (4Ah) as it starts for a /C command
    errorlevel_read_by="call",   # CALL keeps ERRORLEVEL: ST.BAT reads it
    break_command=False)         # no BREAK: Ctrl-Break checking starts off

FREECOM = Record(
    "FreeCOM 0.85a",
    folder="freedos-1.3", path="D:\\FREEDOS\\COMMAND.COM",
    # The directory argument it needs, and an AUTOEXEC path short enough for IO.SYS's 31 bytes.
    shell_line="{path} {folder} /E:2048 /P={autoexec}", autoexec="D:\\A.BAT",
    lists_bare=True,
    command_output_prefix=b"",
    copy_report=freecom_copy_report,
    copy_of_many_words=freecom_copy_of_many_words,
    missing_folder_listing=b"",
    tail_tab=b"\t",
    resizes_at_start=2,
    errorlevel_read_by="variable",  # its CALL sets ERRORLEVEL to 0, but it has %ERRORLEVEL%
    break_command=True)

SVARCOM = Record(
    "SvarCOM 2025.1",
    folder="edrdos-20250427", path="D:\\SVARDOS\\COMMAND.COM",
    shell_line="{path} /E:2048 /P /D /K {autoexec}", autoexec="D:\\RIG\\AUTOEXEC.BAT",
    lists_bare=True,
    command_output_prefix=b"\r\n",  # an empty line before each /C command's own output
    copy_report=svarcom_copy_report,
    copy_of_many_words=svarcom_copy_of_many_words,
    # DIR of a missing folder writes its error text to standard output: a line of the listing.
    missing_folder_listing=b"Path not found\r\n",
    tail_tab=b" ",                  # a tab in a batch line's tail reaches the program as a blank
    resizes_at_start=1,
    errorlevel_read_by="call",
    break_command=True)

# Its DIR has no /B: "Invalid switch - /b" on the screen, the redirect file made empty, ERRORLEVEL
# left alone. Its error messages go to the screen even when output is redirected; internal
# commands never change ERRORLEVEL; %ERRORLEVEL% is not expanded.
MSDOS4_COMMAND = Record(
    "COMMAND.COM 4.00",
    folder="msdos-4.00", path="D:\\MSDOS4\\COMMAND.COM",
    shell_line="{path} {folder} /E:2048 /P",
    autoexec="A:\\AUTOEXEC.BAT",    # /P runs the boot drive's, whatever its arguments say
    lists_bare=False,
    bare_listing_refused="Invalid switch - /b",
    command_output_prefix=b"",
    errors_to_screen=True,
    internal_commands_set_errorlevel=False,
    errorlevel_read_by="call",
    break_command=True)


@dataclass(frozen=True)
class System:
    name: str
    runner: Record
    kernel: Record
    interpreter: Record
    note: str = ""    # why the pair is run, for tests/dos/e2e.py --systems

    def offers(self, need: str) -> bool:
        """NEED, a name in NEEDS, or no_NAME for its absence."""
        wanted = not need.startswith("no_")
        record, fact = NEEDS[need.removeprefix("no_")]
        return bool(getattr(getattr(self, record), fact)) == wanted


# What a case may need that not every system offers: the record and the fact that offers it.
NEEDS = {
    "machine": ("runner", "machines"),
    "cycles": ("runner", "fixed_cycles"),
    "version": ("kernel", "tells_version"),
    "disk_errors": ("kernel", "raises_disk_errors"),
    "read_only": ("kernel", "enforces_read_only"),
    "listing": ("interpreter", "lists_bare"),
}

DOSBOX = "dosbox"
SYSTEMS = {system.name: system for system in (
    System(DOSBOX, DOSBOX_RUNNER, DOSBOX_KERNEL, DOSBOX_COMMAND),
    System("freedos", QEMU_RUNNER, FREEDOS_KERNEL, FREECOM),
    System("edrdos", QEMU_RUNNER, EDRDOS_KERNEL, SVARCOM),
    System("msdos4", QEMU_RUNNER, MSDOS4_KERNEL, FREECOM),
    System("msdos4cmd", QEMU_RUNNER, MSDOS4_KERNEL, MSDOS4_COMMAND,
           note="its own interpreter, whose DIR has no /B: the job cannot list"),
    System("freedos_svarcom", QEMU_RUNNER, FREEDOS_KERNEL, SVARCOM,
           note="a cross pair: each interpreter on the other's kernel"),
    System("edrdos_freecom", QEMU_RUNNER, EDRDOS_KERNEL, FREECOM,
           note="a cross pair: each interpreter on the other's kernel"),
)}
