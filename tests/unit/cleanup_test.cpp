// The clean-up: an ordinary "random" in the current directory deleted; one that cannot be deleted
// gives exactly one full report, the key prompt on the console, and status 255.
#include "support.h"
#include "system/trap.h"

namespace {

using sim::attribute::archive;
using sim::attribute::read_only;

class CleanUp : public test::ProgramTest {
protected:
    void SetUp() override {
        m.files.add_directory("C:\\WORK");
        m.files.set_current_directory("C:\\WORK");
        m.keys.presses.push_back({'y'});
    }
    void given_read_only_random() { m.files.add_file("C:\\WORK\\RANDOM", "KEEP\r\n", read_only | archive); }
};

TEST_F(CleanUp, ReadOnlyRandomGivesOneFullReportAndStaysWhereItIs) {
    given_read_only_random();
    sim::RunResult r = run();
    EXPECT_EQ(r.status, 255);
    std::vector<test::Report> reports = test::full_reports(report_output());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].failure, "Path/File access error");
    EXPECT_EQ(reports[0].segment, "1F2E");  // the segment the program was loaded at
    std::string report = "\r\nPath/File access error" + texts::report_place + "1F2E:" + reports[0].offset + "\r\n";
    EXPECT_EQ(report_output(), report + texts::key_prompt);
    EXPECT_EQ(m.faults.count("remove"), 2u);  // the first refusal was caught, the second reported
    EXPECT_EQ(m.files.bytes("C:\\WORK\\RANDOM"), "KEEP\r\n");
    EXPECT_EQ(m.keys.waits, 1u);
}

TEST_F(CleanUp, ReportAddressNamesTheCallThatFailed) {
    given_read_only_random();
    run();
    std::vector<test::Report> delete_refused = test::full_reports(report_output());

    m = sim::Machine();
    SetUp();
    m.files.add_file("C:\\WORK\\RANDOM", "");
    m.faults.fail_service_from("find_first", 1, sim::Fault::critical(2));  // the existence test, twice
    run();
    std::vector<test::Report> search_failed = test::full_reports(report_output());
    ASSERT_EQ(delete_refused.size(), 1u);
    ASSERT_EQ(search_failed.size(), 1u);
    EXPECT_EQ(search_failed[0].failure, "Disk not ready");
    EXPECT_NE(delete_refused[0].offset, search_failed[0].offset);
}

// A divide error or overflow in the program's code fails the step that ran, with the place the
// handler found as the report's address.
TEST_F(CleanUp, CpuFaultIsAnIllegalFunctionCallAtTheFaultingPlace) {
    m.keys.presses.push_back({' '});
    sim::RunResult r = run_step_reporting_failure([] { trap::cpu_fault(0x0ABC); });
    EXPECT_EQ(r.status, 255);
    std::vector<test::Report> reports = test::full_reports(report_output());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].failure, "Illegal function call");
    EXPECT_EQ(reports[0].segment, "1F2E");
    EXPECT_EQ(reports[0].offset, "0ABC");
}

// The address names the place of the failure alone: the same failure met on a machine with another
// clock, another DOS version and a deeper current directory (a longer path on the stack) names the
// same address.
TEST_F(CleanUp, SameFailureGivesTheSameAddressWhateverTheRunAround) {
    given_read_only_random();
    run();
    const std::string first = report_output();
    m = sim::Machine();
    m.clock = {23, 59, 59, 99};
    m.dos_version = 0x0314;
    m.files.add_directory("C:\\WORK");
    m.files.add_directory("C:\\WORK\\DEEPER");
    m.files.add_directory("C:\\WORK\\DEEPER\\STILL");
    m.files.set_current_directory("C:\\WORK\\DEEPER\\STILL");
    m.keys.presses.push_back({'y'});
    m.files.add_file("C:\\WORK\\DEEPER\\STILL\\RANDOM", "KEEP\r\n", read_only | archive);
    run();
    ASSERT_EQ(test::full_reports(first).size(), 1u);
    EXPECT_EQ(report_output(), first);
}

// The key prompt needs the console on both standard handles; the report follows standard output.
struct PromptCase {
    const char* name;
    sim::Device in, out;
    bool prompt;
};

class KeyPrompt : public CleanUp, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(KeyPrompt, ComesOnlyWhenBothStandardHandlesAreTheConsole) {
    const PromptCase& c = GetParam();
    m.stdin_device = c.in;
    m.stdout_device = c.out;
    given_read_only_random();
    EXPECT_EQ(run().status, 255);
    ASSERT_EQ(test::full_reports(report_output()).size(), 1u);
    EXPECT_EQ(report_output().find(texts::key_prompt_line) != std::string::npos, c.prompt);
    EXPECT_EQ(m.faults.count("flush_and_read_key"), c.prompt ? 1u : 0u);
    EXPECT_EQ(m.keys.presses.size(), c.prompt ? 0u : 1u);
    EXPECT_TRUE(m.files.exists("C:\\WORK\\RANDOM"));
}

const PromptCase prompt_cases[] = {
    {"console", sim::Device::console, sim::Device::console, true},
    {"output_to_a_file", sim::Device::console, sim::Device::file, false},
    {"output_to_nul", sim::Device::console, sim::Device::nul, false},
    {"input_from_a_file", sim::Device::file, sim::Device::console, false},
    {"both_redirected", sim::Device::file, sim::Device::file, false},
};
INSTANTIATE_TEST_SUITE_P(Handles, KeyPrompt, ::testing::ValuesIn(prompt_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CleanUp, RedirectedReportGoesIntoTheFileWithItsLineEnds) {
    redirect_output();
    given_read_only_random();
    EXPECT_EQ(run().status, 255);
    std::vector<test::Report> reports = test::full_reports(report_output());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(m.output_bytes(),
              test::banner + "\r\nPath/File access error" + texts::report_place + "1F2E:" + reports[0].offset + "\r\n");
}

TEST_F(CleanUp, TypeAheadIsDiscardedAndATwoCodeKeyCountsOnce) {
    given_read_only_random();
    m.keys.pending = {'a', 'b'};
    m.keys.presses = {{0x00, 0x3B}, {'z'}};  // F1, then a key that must still be waiting
    EXPECT_EQ(run().status, 255);
    EXPECT_EQ(m.keys.waits, 1u);
    EXPECT_TRUE(m.keys.pending.empty());
    ASSERT_EQ(m.keys.presses.size(), 1u);
    EXPECT_EQ(m.keys.presses.front(), std::vector<uint8_t>{'z'});
    std::vector<std::string> calls = m.faults.names();
    auto read = std::find(calls.begin(), calls.end(), "flush_and_read_key");
    ASSERT_NE(read, calls.end());
    EXPECT_EQ(*(read + 1), "flush_keys");
}

TEST_F(CleanUp, ReportOnTheConsoleStartsBelowAnEmptyRowAndThePromptFollows) {
    given_read_only_random();
    m.video.cursors[0] = {0, 0};
    EXPECT_EQ(run().status, 255);
    // Rows 0 to 2: the banner's lines; row 3 stays empty; the report follows on row 4.
    EXPECT_EQ(m.video.row_text(1), texts::banner);
    EXPECT_EQ(m.video.row_text(3), "");
    // 80 characters to the segment, then the line goes on at the start of the next row.
    EXPECT_EQ(m.video.row_text(4), "Path/File access error" + texts::report_place + "1F2E");
    EXPECT_EQ(m.video.row_text(5), ":" + test::full_reports(report_output())[0].offset);
    EXPECT_EQ(m.video.row_text(6), "");
    EXPECT_EQ(m.video.row_text(7), texts::key_prompt_line);
    EXPECT_EQ(m.video.attribute(4, 0), 0x07);  // a report sets no colour
}

// Near the bottom the system's teletype scrolls the whole screen for the report, while the console's
// cursor stays on the last row of the text area, where the visible cursor is put back at the end.
TEST_F(CleanUp, ReportOnTheLowerRowsScrollsTheScreenAndTheCursorEndsOnTheTextAreasLastRow) {
    given_read_only_random();
    m.video.put_text(21, 0, "C:\\WORK>QUORBEL");
    m.video.cursors[0] = {22, 0};
    EXPECT_EQ(run().status, 255);
    std::string offset = test::full_reports(report_output()).at(0).offset;
    const std::vector<std::string> rows = {
        "C:\\WORK>QUORBEL", "", texts::banner, "", "", "Path/File access error" + texts::report_place + "1F2E",
        ":" + offset, "", texts::key_prompt_line, ""};
    for (uint8_t row = 15; row < 25; ++row) EXPECT_EQ(m.video.row_text(row), rows[row - 15]) << "row " << int(row);
    EXPECT_EQ(m.video.cursors[0].row, 23);
    EXPECT_EQ(m.video.cursors[0].column, 0);
}

// Only ordinary files are the listing file: read-only and archived ones count, nothing else does.
struct EntryCase {
    const char* name;
    uint8_t attribute;
    bool deleted;
};

class RandomEntry : public CleanUp, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(RandomEntry, OnlyAnOrdinaryFileIsDeleted) {
    const EntryCase& c = GetParam();
    if (c.attribute & sim::attribute::directory)
        m.files.add_directory("C:\\WORK\\RANDOM", c.attribute);
    else
        m.files.add_file("C:\\WORK\\RANDOM", "", c.attribute);
    sim::RunResult r = run();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(report_output(), "");
    EXPECT_EQ(m.files.exists("C:\\WORK\\RANDOM"), !c.deleted);
    EXPECT_EQ(m.faults.count("remove"), c.deleted ? 1u : 0u);
}

const EntryCase entry_cases[] = {
    {"plain", 0x00, true},
    {"archived", archive, true},
    {"directory", sim::attribute::directory, false},
    {"hidden", sim::attribute::hidden | archive, false},
    {"system", sim::attribute::system, false},
    {"hidden_system_read_only", 0x07, false},
};
INSTANTIATE_TEST_SUITE_P(Attributes, RandomEntry, ::testing::ValuesIn(entry_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CleanUp, OnlyTheCurrentDirectoryIsSearched) {
    m.files.add_file("C:\\RANDOM", "");
    EXPECT_EQ(run().status, 0);
    EXPECT_TRUE(m.files.exists("C:\\RANDOM"));
}

TEST_F(CleanUp, FileGoneBeforeItsDeletionIsCaughtAndTheSecondSearchFindsNothing) {
    m.files.add_file("C:\\WORK\\RANDOM", "");
    m.faults.fail_service("remove", 1, sim::Fault::error(2));
    EXPECT_EQ(run().status, 1);
    EXPECT_EQ(report_output(), "");
    EXPECT_EQ(m.faults.count("find_first"), 2u);
    EXPECT_EQ(m.faults.count("remove"), 2u);
}

TEST_F(CleanUp, FileNotFoundAtTheSecondDeletionIsReported) {
    m.files.add_file("C:\\WORK\\RANDOM", "");
    m.faults.fail_service_from("remove", 1, sim::Fault::error(2));
    EXPECT_EQ(run().status, 255);
    std::vector<test::Report> reports = test::full_reports(report_output());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].failure, "File not found");
}

TEST_F(CleanUp, OrdinaryEndPutsTheSystemBack) {
    m.break_checking = true;
    m.video.cursor_shape = 0x0B0C;
    m.files.add_file("C:\\WORK\\RANDOM", "");
    EXPECT_EQ(run().status, 0);
    EXPECT_TRUE(m.break_checking);
    EXPECT_EQ(m.vectors, test::vectors_after_an_end());
    EXPECT_EQ(m.video.cursor_shape, 0x0B0C);
    EXPECT_EQ(m.video.cursors[0].row, 3);
}

// Standard output redirected and both commands run: the report goes to the file, and the visible
// cursor ends where the interpreter left it (the console's cursor), in the shape it had at start;
// left on the last row, the console ends the line there first. The report moves nothing on screen.
struct RedirectedReportCase {
    const char* name;
    sim::Video::Position left_at, ends_at;
};

const RedirectedReportCase redirected_report_cases[] = {
    {"mid_screen", {9, 17}, {9, 17}},
    {"top_left", {0, 0}, {0, 0}},
    {"text_areas_last_row", {23, 40}, {23, 40}},
    {"screens_last_row", {24, 5}, {23, 0}},
};

class RedirectedReport : public CleanUp, public ::testing::WithParamInterface<RedirectedReportCase> {};

TEST_P(RedirectedReport, LeavesTheCursorWhereTheCommandsLeftIt) {
    const RedirectedReportCase& c = GetParam();
    given_screens({"ONE.ANS"});
    m.set_tail("C:\\ANSI C:\\OUT.ANS");
    redirect_output();
    m.video.cursor_shape = 0x0B0C;
    m.video.cursors[0] = {4, 0};
    sim::Video::Position left_at = c.left_at;
    m.interpreter = [left_at](sim::Machine& machine, const std::string& command) {
        if (command.rfind("DIR ", 0) == 0) machine.files.add_file("random", "ONE.ANS\r\n");
        machine.video.cursors[0] = left_at;
        machine.video.cursor_shape = 0x0007;  // the interpreter's own shape
    };
    m.faults.fail_service_from("remove", 1, sim::Fault::error(5));
    EXPECT_EQ(run().status, 255);
    ASSERT_EQ(test::full_reports(report_output()).size(), 1u);
    EXPECT_EQ(m.execs.size(), 2u);
    EXPECT_EQ(m.keys.waits, 0u);  // no key prompt
    EXPECT_EQ(m.video.cursors[0].row, c.ends_at.row);
    EXPECT_EQ(m.video.cursors[0].column, c.ends_at.column);
    EXPECT_EQ(m.video.cursor_shape, 0x0B0C);
}

INSTANTIATE_TEST_SUITE_P(Places, RedirectedReport, ::testing::ValuesIn(redirected_report_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
