// Running a command line: the tail and FCBs the interpreter gets, the interpreter taken from COMSPEC,
// the hand-over and take-back around it, and what a refused start or resize becomes.
#include <cstring>

#include "support.h"
#include "system/command_line.h"
#include "system/console.h"

namespace {

using sim::Fault;

// Writes the text straight into the shared command_text instead of joining it with append_command,
// so the length check made on a join plays no part here. Call it only inside a step, because
// run_command_line may end the program instead of returning.
void run_command_text(const std::string& s) {
    command_text.length = static_cast<uint16_t>(s.size());
    std::memcpy(command_text.bytes(), s.data(), s.size());
    run_command_line();
}

using Fcb = std::array<uint8_t, 16>;

// The first 16 bytes of an unopened FCB: the drive (0 the current one, 1 = A), the name and the
// extension, each padded with blanks.
Fcb fcb(uint8_t drive, std::string name = "", std::string extension = "") {
    // Blanks fill a short name and a longer one is cut: "ONE" becomes "ONE" and five blanks. A
    // drive with no name therefore gives eleven blanks, as in fcb(3).
    name.resize(8, ' ');
    extension.resize(3, ' ');
    // Sets the drive byte and zeroes the rest. Drive, name and extension take 1 + 8 + 3 = 12
    // bytes, so the last four stay zero and are compared as zero too.
    Fcb f{drive};
    std::memcpy(f.data() + 1, name.data(), 8);
    std::memcpy(f.data() + 9, extension.data(), 3);
    return f;
}

// The count covers "/C " and the text, but neither itself nor the closing CR: "DIR" gives 6, then
// "/C DIR" and CR, 8 bytes in all.
std::vector<uint8_t> tail_of(const std::string& text) {
    std::vector<uint8_t> t{static_cast<uint8_t>(3 + text.size()), '/', 'C', ' '};
    t.insert(t.end(), text.begin(), text.end());
    t.push_back('\r');
    return t;
}

// A command line and the FCBs the interpreter gets with it: 29h on the command text, skipping
// leading separators, then twice more from where it stopped (blanks and tabs skipped, a terminator
// such as "\" or ";" ends a name). Worked out by hand from those rules.
struct Handed {
    std::string command;
    Fcb fcb1, fcb2;
};

struct JobCommands {
    const char* name;
    // What the user typed. The program splits it at the first blank only, so later blanks belong
    // to the output part.
    const char* tail;
    // The only line of the listing, which fixes the name that ends up in the copy command.
    const char* picked;
    std::vector<Handed> commands;
};

// In "copy A:\X.Y B:" the first parse takes "copy", the second takes drive A and stops at "\" with
// a blank name, and the third starts on that "\" and gets nothing. It never reaches "B:", so the
// second FCB is fcb(0), not fcb(2).
const JobCommands job_commands[] = {
    {"screens", "C:\\ANSI C:\\SCREEN.ANS", "TITLE.ANS",
     {{"DIR C:\\ANSI\\*.* /b>random", fcb(3), fcb(0)}, {"copy C:\\ANSI\\TITLE.ANS C:\\SCREEN.ANS", fcb(3), fcb(0)}}},
    {"drive_letters_only", "A: B:", "X.Y", {{"DIR A:\\*.* /b>random", fcb(1), fcb(0)}, {"copy A:\\X.Y B:", fcb(1), fcb(0)}}},
    {"separators_in_names", "+;= ,.", "=+.;",
     {{"DIR +;=\\*.* /b>random", fcb(0), fcb(0)}, {"copy +;=\\=+.; ,.", fcb(0), fcb(0)}}},
    // The second parse skips the blank only: ";" ends the name it would begin.
    {"separator_leading_the_source", ";X OUT", "N.ANS",
     {{"DIR ;X\\*.* /b>random", fcb(0), fcb(0)}, {"copy ;X\\N.ANS OUT", fcb(0), fcb(0)}}},
    // A tab is no separator of the tail, but it ends a name and the third parse skips it.
    {"tab_inside_the_source", "X.TXT\tB:Y.DOC OUT", "N.ANS",
     {{"DIR X.TXT\tB:Y.DOC\\*.* /b>random", fcb(0, "X", "TXT"), fcb(2, "Y", "DOC")},
      {"copy X.TXT\tB:Y.DOC\\N.ANS OUT", fcb(0, "X", "TXT"), fcb(2, "Y", "DOC")}}},
    {"blanks_in_the_picked_name", "D:\\P OUT", " A B ",
     {{"DIR D:\\P\\*.* /b>random", fcb(4), fcb(0)}, {"copy D:\\P\\ A B  OUT", fcb(4), fcb(0)}}},
    {"high_bytes", "\x81\xFE O", "\xE9T\xE9.\xC0",
     {{"DIR \x81\xFE\\*.* /b>random", fcb(0, "\x81\xFE"), fcb(0)},
      {"copy \x81\xFE\\\xE9T\xE9.\xC0 O", fcb(0, "\x81\xFE"), fcb(0)}}},
};

class CommandLineTail : public test::ProgramTest, public ::testing::WithParamInterface<JobCommands> {};

TEST_P(CommandLineTail, InterpreterGetsSlashCTheTextAndCrAndTheParsedFcbs) {
    const JobCommands& c = GetParam();
    given_listing(std::string(c.picked) + "\r\n");
    m.set_tail(c.tail);
    EXPECT_EQ(run().status, 0);
    // Stops the test on a wrong count, since the loop below indexes execs by the position of the
    // expected command.
    ASSERT_EQ(m.execs.size(), c.commands.size());
    for (size_t i = 0; i < c.commands.size(); ++i) {
        const sim::ExecRecord& e = m.execs[i];
        const Handed& want = c.commands[i];
        EXPECT_EQ(e.command, want.command);
        EXPECT_EQ(e.tail, tail_of(want.command));
        EXPECT_EQ(e.fcb1, want.fcb1) << want.command;
        EXPECT_EQ(e.fcb2, want.fcb2) << want.command;
    }
}

// GoogleTest builds each test's name from the name field, so names must be unique within a table
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, CommandLineTail, ::testing::ValuesIn(job_commands),
                         [](const auto& info) { return std::string(info.param.name); });

class CommandLine : public test::ProgramTest {
protected:
    void SetUp() override { m.keys.presses.assign(4, {' '}); }
    // A status of -1 means the step returned normally, and 255 that it ended in a reported
    // failure.
    sim::RunResult run_command(const std::string& text) {
        return run_step_reporting_failure([text] { run_command_text(text); });
    }
    // With no report, or more than one, the text returned matches no expected message, so the
    // comparison fails without indexing an empty list.
    std::string failure() const {
        std::vector<test::Report> reports = test::full_reports(report_output());
        return reports.size() == 1 ? reports[0].failure : "(no single report)";
    }
};

TEST_F(CommandLine, FcbsOfPlainFileNamesHoldDriveNameAndExtension) {
    // The three parses take "copy", "A:ONE.TXT" and "b:two.doc". Parsing also folds case, which is
    // why the second FCB is expected as drive 2 with "TWO" and "DOC".
    EXPECT_EQ(run_command("copy A:ONE.TXT b:two.doc").status, -1);
    ASSERT_EQ(m.execs.size(), 1u);
    EXPECT_EQ(m.execs[0].fcb1, fcb(1, "ONE", "TXT"));
    EXPECT_EQ(m.execs[0].fcb2, fcb(2, "TWO", "DOC"));
}

TEST_F(CommandLine, FirstParseSkipsLeadingSeparators) {
    // The first parse has to pass ",;" and consume ONE.TXT. If it stopped at the comma, the second
    // would start there too and leave a blank name instead of TWO.DOC.
    EXPECT_EQ(run_command(",;ONE.TXT TWO.DOC THREE").status, -1);
    ASSERT_EQ(m.execs.size(), 1u);
    EXPECT_EQ(m.execs[0].fcb1, fcb(0, "TWO", "DOC"));  // the second parse writes over the first
    EXPECT_EQ(m.execs[0].fcb2, fcb(0, "THREE"));
}

// DOS hands the child 128 bytes of tail: the count, "/C ", 123 bytes of text and the CR fill them.
TEST_F(CommandLine, TextOf123BytesIsHandedOverWhole) {
    std::string text = "DIR " + std::string(119, 'X');
    EXPECT_EQ(run_command(text).status, -1);
    ASSERT_EQ(m.execs.size(), 1u);
    EXPECT_EQ(m.execs[0].tail.size(), 128u);
    // 3 for "/C " plus 123 of text; the count byte and the CR are not counted.
    EXPECT_EQ(m.execs[0].tail[0], 126);
    EXPECT_EQ(m.execs[0].tail, tail_of(text));
}

// Built in two pieces, as the job builds its commands: one byte past 123 fails on the join, before
// anything is handed over or started.
struct Appended {
    const char* name;
    // Length of both pieces together. It must be at least 4, the size of "DIR ", because the
    // second piece is sized by an unsigned subtraction.
    size_t length;
    bool runs;
};

const Appended appended[] = {{"of_123_bytes_runs", 123, true}, {"of_124_bytes_starts_nothing", 124, false}};

class AppendedText : public CommandLine, public ::testing::WithParamInterface<Appended> {};

TEST_P(AppendedText, RunsUpTo123Bytes) {
    const std::string first = "DIR ", rest(GetParam().length - first.size(), 'X');
    sim::RunResult r = run_step_reporting_failure([&first, &rest] {
        // Joining continues from the current length, so the buffer has to be emptied first.
        command_text.length = 0;
        append_command({first.data(), static_cast<uint16_t>(first.size())});
        // For 124 bytes this adds 120 to the 4 already there and fails, so run_command_line is
        // never reached. For 123 it adds 119 and fits.
        append_command({rest.data(), static_cast<uint16_t>(rest.size())});
        run_command_line();
    });
    if (GetParam().runs) {
        EXPECT_EQ(r.status, -1);
        ASSERT_EQ(m.execs.size(), 1u);
        EXPECT_EQ(m.execs[0].tail, tail_of(first + rest));
    } else {
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(failure(), "Illegal function call");
        EXPECT_TRUE(m.execs.empty());
        EXPECT_EQ(m.faults.count("resize"), 0u);  // no memory given back
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, AppendedText, ::testing::ValuesIn(appended),
                         [](const auto& info) { return std::string(info.param.name); });

// COMSPEC: the first entry that begins with exactly "COMSPEC=", else "\COMMAND.COM".
struct ComspecCase {
    const char* name;
    std::vector<std::string> entries;
    std::string path;  // empty: nothing is started
    // Whether the exec succeeds. A refused one is recorded as well, so the path can be checked in
    // either case.
    bool starts;
};

// The value is used exactly as it stands: surrounding blanks stay in the path, and an empty value
// goes to exec as an empty path instead of falling back to the default. Only a missing entry
// brings in "\COMMAND.COM".
const ComspecCase comspec_cases[] = {
    {"first_entry", {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS"}, "C:\\COMMAND.COM", true},
    {"after_other_entries", {"PROMPT=$P$G", "COMSPEC=C:\\DOS\\SHELL.COM"}, "C:\\DOS\\SHELL.COM", true},
    {"missing", {"PATH=C:\\DOS"}, "\\COMMAND.COM", true},
    {"lower_case_name", {"comspec=C:\\DOS\\SHELL.COM"}, "\\COMMAND.COM", true},
    {"prefixed_name", {"XCOMSPEC=C:\\DOS\\SHELL.COM"}, "\\COMMAND.COM", true},
    {"blank_before_equals", {"COMSPEC =C:\\DOS\\SHELL.COM"}, "\\COMMAND.COM", true},
    {"inside_another_entry", {"PATH=C:\\;COMSPEC=C:\\DOS\\SHELL.COM"}, "\\COMMAND.COM", true},
    {"two_entries", {"COMSPEC=C:\\DOS\\SHELL.COM", "COMSPEC=C:\\COMMAND.COM"}, "C:\\DOS\\SHELL.COM", true},
    {"blanks_kept", {"COMSPEC= C:\\DOS\\SHELL.COM "}, " C:\\DOS\\SHELL.COM ", false},
    {"empty_value", {"COMSPEC="}, "", false},
    {"naming_no_file", {"COMSPEC=C:\\NONE.COM"}, "C:\\NONE.COM", false},
    {"naming_a_directory", {"COMSPEC=C:\\DOS"}, "C:\\DOS", false},
    {"value_of_127_bytes", {"COMSPEC=" + std::string(127, 'V')}, std::string(127, 'V'), false},
    {"empty_environment", {}, "\\COMMAND.COM", true},
};

class Comspec : public CommandLine, public ::testing::WithParamInterface<ComspecCase> {};

TEST_P(Comspec, NamesTheInterpreter) {
    const ComspecCase& c = GetParam();
    // The cases that name this file can start only if it exists.
    m.files.add_file("C:\\DOS\\SHELL.COM", "MZ");
    m.set_environment(c.entries);
    sim::RunResult r = run_command("DIR");
    ASSERT_EQ(m.execs.size(), 1u);
    EXPECT_EQ(m.execs[0].path, c.path);
    EXPECT_EQ(m.execs[0].result.failed, !c.starts);
    EXPECT_EQ(r.status, c.starts ? -1 : 255);
    if (!c.starts) {
        EXPECT_EQ(failure(), "Illegal function call");
    }
}

INSTANTIATE_TEST_SUITE_P(Environments, Comspec, ::testing::ValuesIn(comspec_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandLine, ComspecLongerThanAPathFailsBeforeAnythingIsStarted) {
    // One byte more than the longest value in the table above, which still reaches exec whole.
    m.set_environment({"COMSPEC=" + std::string(128, 'V')});
    EXPECT_EQ(run_command("DIR").status, 255);
    EXPECT_EQ(failure(), "Illegal function call");
    EXPECT_TRUE(m.execs.empty());
    EXPECT_EQ(m.faults.count("resize"), 0u);  // no memory given back
    // The path is settled before the command's names are parsed, so this failure leaves nothing to
    // undo.
    EXPECT_EQ(m.faults.count("parse_name"), 0u);
}

TEST_F(CommandLine, NoEnvironmentBlockMeansTheDefaultInterpreter) {
    // No block at all, unlike the table's empty environment, yet the outcome is the same.
    m.has_environment = false;
    EXPECT_EQ(run_command("DIR").status, -1);
    ASSERT_EQ(m.execs.size(), 1u);
    EXPECT_EQ(m.execs[0].path, "\\COMMAND.COM");
}

TEST_F(CommandLine, EnvironmentWithoutEndIsNotReadPast32KB) {
    // No NUL ends this block and no entry matches, so the search has to stop by its own limit.
    m.environment.assign(40000, 'A');
    EXPECT_EQ(run_command("DIR").status, -1);
    ASSERT_EQ(m.execs.size(), 1u);
    EXPECT_EQ(m.execs[0].path, "\\COMMAND.COM");
    // The logged offsets are hexadecimal; 8000h is 32768, and that offset itself may still be
    // read.
    for (const std::string& offset : test::arguments_of(m, "environment_byte"))
        EXPECT_LE(std::stoul(offset, nullptr, 16), 0x8000u);
}

TEST_F(CommandLine, HandsOverAndTakesBackInOrder) {
    // On at the start, so the setting the command sees differs from the program's own, which is
    // off.
    m.break_checking = true;
    m.video.cursors[0] = {5, 9};
    sim::RunResult r = run_step_reporting_failure([] {
        // Printing hides the cursor and moves it from row 5 to row 6, column 0. That gives the
        // hand-over a cursor to place and show, and the take-back one to hide again.
        console::print_line("X", 1);
        run_command_text("DIR");
    });
    EXPECT_EQ(r.status, -1);
    // An untouched machine supplies the vectors from before the program set its own, and the
    // addresses of the program's handlers.
    sim::Machine fresh;
    auto vector = [](dos::FarPtr p) {
        char s[9];
        std::snprintf(s, sizeof s, "%08X", p);
        return std::string(s);
    };
    std::string own00 = vector(fresh.own_handler(0x00)), own04 = vector(fresh.own_handler(0x04)),
                own24 = vector(fresh.own_handler(0x24));
    // Each vector and the break setting are read after the exec before being replaced, so that
    // changes made by the command can be kept. Memory is given back first and taken back last:
    // 0230h less 01E8h is 48h paragraphs, or 1152 bytes, of transient buffers.
    std::vector<std::string> expected = {
        "resize 01E8",
        "set_break_checking on",
        "set_vector 00 " + vector(fresh.vectors[0x00]),
        "set_vector 04 " + vector(fresh.vectors[0x04]),
        "set_vector 24 " + vector(fresh.vectors[0x24]),
        "set_cursor_position 00 6 0",
        "set_cursor_shape 0707",
        "exec C:\\COMMAND.COM",
        "video_state",
        "cursor 00",
        "set_cursor_shape 2000",
        "vector 00",
        "set_vector 00 " + own00,
        "vector 04",
        "set_vector 04 " + own04,
        "vector 24",
        "set_vector 24 " + own24,
        "break_checking",
        "set_break_checking off",
        "resize 0230",
    };
    std::vector<std::string> calls = test::calls_of(
        m, {"resize", "set_break_checking", "break_checking", "set_vector", "vector", "set_cursor_position",
            "set_cursor_shape", "exec", "video_state", "cursor"});
    auto exec_at = std::find(calls.begin(), calls.end(), "exec C:\\COMMAND.COM");
    ASSERT_NE(exec_at, calls.end());
    // Skips the calls made at start-up. If this resize is missing, the range is empty and the
    // comparison fails.
    auto from = std::find(calls.begin(), calls.end(), "resize 01E8");
    EXPECT_EQ(std::vector<std::string>(from, calls.end()), expected);

    ASSERT_EQ(m.execs.size(), 1u);
    // A snapshot taken at the exec, showing what the command itself finds, whereas m holds the
    // state after the take-back.
    const sim::ExecRecord& e = m.execs[0];
    EXPECT_TRUE(e.break_checking);
    EXPECT_EQ(e.vectors, test::vectors_after_an_end());
    EXPECT_EQ(e.cursor_shape, 0x0707);
    EXPECT_EQ(e.cursor.row, 6);
    EXPECT_EQ(e.cursor.column, 0);
    EXPECT_EQ(e.free_paragraphs, 0x80D2 - 0x01E8);  // all but the image less its transient buffers
    EXPECT_FALSE(m.break_checking);
}

TEST_F(CommandLine, SettingsTheCommandLeavesAreTheOnesPutBackAtTheEnd) {
    given_screens({});
    m.set_tail("C:\\ANSI OUT");
    // Changes both settings while the command runs, then does the command's normal work. The
    // take-back must pick these values up, not put back the ones saved at the start.
    m.interpreter = [](sim::Machine& machine, const std::string& command) {
        machine.break_checking = true;
        machine.vectors[0x24] = 0x12340056;  // a resident program's own critical-error handler
        sim::run_interpreter_command(machine, command);
    };
    EXPECT_EQ(run().status, 1);
    EXPECT_TRUE(m.break_checking);
    EXPECT_EQ(m.vectors[0x24], 0x12340056u);
}

struct RefusedStart {
    const char* name;
    std::function<void(sim::Machine&)> set_up;
    const char* failure;
};

// Error 8 and a lack of paragraphs become "Out of memory"; the other refusals of exec become
// "Illegal function call". A failed take-back is also "Out of memory", even though the command
// itself ran.
const RefusedStart refused_starts[] = {
    {"no_memory_for_the_interpreter", [](sim::Machine& m) { m.interpreter_paragraphs = 0xF000; }, "Out of memory"},
    {"exec_refused_for_memory", [](sim::Machine& m) { m.faults.fail_service("exec", 1, Fault::error(8)); },
     "Out of memory"},
    {"file_not_found", [](sim::Machine& m) { m.files.remove("C:\\COMMAND.COM"); }, "Illegal function call"},
    {"access_denied", [](sim::Machine& m) { m.faults.fail_service("exec", 1, Fault::error(5)); },
     "Illegal function call"},
    {"not_a_program", [](sim::Machine& m) { m.faults.fail_service("exec", 1, Fault::error(11)); },
     "Illegal function call"},
    {"take_back_refused_twice",
     [](sim::Machine& m) {
         // The first resize is the shrink before the exec. The second asks for the full size and
         // is refused with 100h on offer; the third asks for that and is refused as well.
         m.faults.fail_service("resize", 2, Fault::no_memory(0x100));
         m.faults.fail_service("resize", 3, Fault::no_memory(0x080));
     },
     "Out of memory"},
};

class StartRefused : public CommandLine, public ::testing::WithParamInterface<RefusedStart> {};

TEST_P(StartRefused, FailsAfterEverythingIsTakenBack) {
    GetParam().set_up(m);
    m.break_checking = true;
    sim::RunResult r = run_step_reporting_failure([] {
        console::print_line("X", 1);
        run_command_text("DIR");
    });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(failure(), GetParam().failure);
    // Taken back before the failure: handlers, break checking off, the resize; cursor hidden again.
    std::vector<std::string> calls = test::calls_of(m, {"exec", "set_cursor_shape", "set_break_checking", "resize",
                                                        "direct_console_out"});
    // Matches on the beginning only, because the logged call goes on with the path.
    auto exec_at = std::find_if(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("exec", 0) == 0; });
    ASSERT_NE(exec_at, calls.end());
    // The vector calls are not in this filtered list; HandsOverAndTakesBackInOrder checks their
    // place.
    std::vector<std::string> after(exec_at + 1, exec_at + 4);
    EXPECT_EQ(after[0], "set_cursor_shape 2000");
    EXPECT_EQ(after[1], "set_break_checking off");
    EXPECT_EQ(after[2].substr(0, 6), "resize");
}

INSTANTIATE_TEST_SUITE_P(Refusals, StartRefused, ::testing::ValuesIn(refused_starts),
                         [](const auto& info) { return std::string(info.param.name); });

// The largest size offered is taken, but a block without the transient buffers cannot go on.
TEST_F(CommandLine, TakeBackTakesTheLargestSizeOfferedAndFailsShortOfTheImage) {
    // The full 0230h is refused with 0200h on offer, and the third resize takes that. It is 30h
    // paragraphs short of the image, so the step fails although the resize succeeded.
    m.faults.fail_service("resize", 2, Fault::no_memory(0x0200));
    EXPECT_EQ(run_command("DIR").status, 255);
    EXPECT_EQ(m.memory.block, 0x0200);
    EXPECT_EQ(test::arguments_of(m, "resize"), (std::vector<std::string>{"01E8", "0230", "0200"}));
    EXPECT_NE(m.output_of(sim::Writer::direct_06h).find("\r\nOut of memory in line"), std::string::npos);
}

TEST_F(CommandLine, FailedStartInTheJobEndsSilently) {
    given_screens({"ONE.ANS"});
    m.set_tail("C:\\ANSI OUT");
    // More than the machine can give, so the first command already fails to start. Inside the job
    // this ends with status 1 and no report, unlike the 255 of a single step.
    m.interpreter_paragraphs = 0xF000;
    // A distinctive shape, so that finding it at the end shows it was put back.
    m.video.cursor_shape = 0x0B0C;
    EXPECT_EQ(run().status, 1);
    EXPECT_EQ(report_output(), "");
    EXPECT_EQ(m.video.row_text(3), "");  // nothing after the banner
    EXPECT_EQ(m.video.cursor_shape, 0x0B0C);
    EXPECT_EQ(m.vectors, test::vectors_after_an_end());
}

}  // namespace
