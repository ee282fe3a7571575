// The job end to end on the simulated machine: the listing command, the count and draw, the copy,
// the confirmation line, and the limits of the command texts.
#include "common/listing_reads.h"
#include "support.h"

namespace {

const dos::Time noon_example{12, 34, 56, 50};

// Of A.ANS, B.ANS and C.ANS at the example time: FEBCC3h draws 4, no line, and A2347Ah draws 3.
const std::string picked_of_three = "C.ANS";

using Job = test::ProgramTest;

TEST_F(Job, ListsCopiesAndConfirmsWhenRedirected) {
    given_screens({"A.ANS", "B.ANS", "C.ANS"});
    m.clock = noon_example;
    m.set_tail("C:\\ANSI C:\\OUT.ANS");
    redirect_output();
    EXPECT_EQ(run().status, 0);
    const std::string& picked = picked_of_three;
    std::string confirmation = "Copy C:\\ANSI\\" + picked + " C:\\OUT.ANS\r\n";
    ASSERT_EQ(m.execs.size(), 2u);
    EXPECT_EQ(m.execs[0].command, "DIR C:\\ANSI\\*.* /b>random");
    EXPECT_EQ(m.execs[1].command, "copy C:\\ANSI\\" + picked + " C:\\OUT.ANS");
    EXPECT_EQ(m.execs[0].handles_open, 0u);
    EXPECT_EQ(m.execs[1].handles_open, 1u);  // the picking pass's handle stays open through the copy
    EXPECT_EQ(program_output(), test::banner + "\r\n" + confirmation);
    EXPECT_EQ(m.output_bytes(), test::banner + "        1 file(s) copied\r\n" + "\r\n" + confirmation);
    EXPECT_EQ(m.files.bytes("C:\\OUT.ANS"), picked);
    EXPECT_FALSE(m.files.exists("C:\\WORK\\RANDOM"));
    EXPECT_EQ(m.handles_open_at_end, 0u);
}

TEST_F(Job, ConfirmationIsLightGreenAfterAnEmptyLine) {
    given_screens({"A.ANS", "B.ANS", "C.ANS"});
    m.clock = noon_example;
    m.set_tail("c:\\ansi c:\\out.ans");
    EXPECT_EQ(run().status, 0);
    std::string confirmation = "Copy C:\\ANSI\\" + picked_of_three + " C:\\OUT.ANS";
    EXPECT_EQ(m.video.row_text(3), "        1 file(s) copied");  // the interpreter's, at the cursor
    EXPECT_EQ(m.video.row_text(4), "");
    EXPECT_EQ(m.video.row_text(5), confirmation);
    for (uint8_t c = 0; c < confirmation.size(); ++c) EXPECT_EQ(m.video.attribute(5, c), 0x0A) << int(c);
    EXPECT_EQ(m.video.cursors[0].row, 6);
}

TEST_F(Job, ListingOfTheCurrentDirectoryNamesTheListingFileItself) {
    m.files.add_directory("C:\\WORK");
    m.files.set_current_directory("C:\\WORK");
    m.set_tail("C:\\WORK C:\\OUT");
    EXPECT_EQ(run().status, 0);
    ASSERT_EQ(m.execs.size(), 2u);
    EXPECT_EQ(m.execs[1].command, "copy C:\\WORK\\RANDOM C:\\OUT");
    EXPECT_EQ(m.files.bytes("C:\\OUT"), "RANDOM\r\n");
}

// A "random" that is no ordinary file cannot be replaced by the listing command and would be read
// as the listing on every run: the job does not start, nothing is run, the entry stays as it was.
// An ordinary one is replaced.
struct StaleCase {
    const char* name;
    const char* current_directory;
    uint8_t attribute;
    bool runs;
};

const StaleCase stale_cases[] = {
    {"hidden", "C:\\WORK", sim::attribute::hidden | sim::attribute::archive, false},
    {"system", "C:\\WORK", sim::attribute::system, false},
    {"read_only", "C:\\WORK", sim::attribute::read_only | sim::attribute::archive, false},
    {"hidden_system_read_only", "C:\\WORK", 0x07, false},
    {"directory", "C:\\WORK", sim::attribute::directory, false},
    {"volume_label", "C:\\", sim::attribute::volume, false},
    {"plain", "C:\\WORK", 0x00, true},
    {"archived", "C:\\WORK", sim::attribute::archive, true},
};

class StaleRandom : public Job, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StaleRandom, OnlyAnOrdinaryFileLetsTheJobStart) {
    const StaleCase& c = GetParam();
    given_screens({"ONE.ANS", "STALE.ANS"});
    m.files.set_current_directory(c.current_directory);
    std::string random = std::string(c.current_directory) + (c.current_directory[3] ? "\\RANDOM" : "RANDOM");
    if (c.attribute & (sim::attribute::directory | sim::attribute::volume))
        m.files.add_directory(random, c.attribute);
    else
        m.files.add_file(random, "STALE.ANS\r\n", c.attribute);
    m.set_tail("C:\\ANSI C:\\OUT.ANS");
    redirect_output();
    EXPECT_EQ(run().status, c.runs ? 0 : 1);
    EXPECT_EQ(report_output(), "");
    if (c.runs) {
        ASSERT_EQ(m.execs.size(), 2u);
        EXPECT_EQ(m.execs[0].command, "DIR C:\\ANSI\\*.* /b>random");
        EXPECT_TRUE(m.files.exists("C:\\OUT.ANS"));
        EXPECT_FALSE(m.files.exists(random));
        return;
    }
    EXPECT_TRUE(m.execs.empty());
    EXPECT_EQ(program_output(), test::banner);
    EXPECT_EQ(m.files.attribute_of(random), c.attribute);
    if (!(c.attribute & (sim::attribute::directory | sim::attribute::volume))) {
        EXPECT_EQ(m.files.bytes(random), "STALE.ANS\r\n");
    }
    EXPECT_EQ(m.faults.count("remove"), 0u);
    EXPECT_FALSE(m.files.exists("C:\\OUT.ANS"));
    EXPECT_EQ(m.handles_open_at_end, 0u);
}

INSTANTIATE_TEST_SUITE_P(Entries, StaleRandom, ::testing::ValuesIn(stale_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SilentCase {
    const char* name;
    std::function<void(test::ProgramTest&, sim::Machine&)> set_up;
    size_t execs;
};

class JobEndsSilently : public Job, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(JobEndsSilently, NothingIsCopiedOrPrinted) {
    m.files.add_directory("C:\\WORK");
    m.files.set_current_directory("C:\\WORK");
    m.set_tail("C:\\ANSI C:\\OUT.ANS");
    GetParam().set_up(*this, m);
    redirect_output();
    EXPECT_EQ(run().status, 1);
    EXPECT_EQ(m.output_bytes(), test::banner);
    EXPECT_EQ(m.execs.size(), GetParam().execs);
    EXPECT_FALSE(m.files.exists("C:\\OUT.ANS"));
    EXPECT_FALSE(m.files.exists("C:\\WORK\\RANDOM"));
}

const SilentCase silent_cases[] = {
    {"empty_directory", [](test::ProgramTest&, sim::Machine& m) { m.files.add_directory("C:\\ANSI"); }, 1},
    {"missing_directory", [](test::ProgramTest&, sim::Machine&) {}, 1},
    {"only_hidden_files",
     [](test::ProgramTest&, sim::Machine& m) { m.files.add_file("C:\\ANSI\\H.ANS", "", sim::attribute::hidden); }, 1},
    {"no_listing_written",
     [](test::ProgramTest&, sim::Machine& m) {
         m.files.add_file("C:\\ANSI\\A.ANS", "");
         m.interpreter = [](sim::Machine&, const std::string&) {};
     },
     1},
    {"listing_of_an_empty_line",
     [](test::ProgramTest&, sim::Machine& m) {
         m.interpreter = [](sim::Machine& machine, const std::string&) { machine.files.add_file("random", "\r\n"); };
     },
     1},
    {"listing_of_a_ctrl_z",
     [](test::ProgramTest&, sim::Machine& m) {
         m.interpreter = [](sim::Machine& machine, const std::string&) { machine.files.add_file("random", "\x1A"); };
     },
     1},
    {"no_interpreter", [](test::ProgramTest&, sim::Machine& m) { m.files.remove("C:\\COMMAND.COM"); }, 1},
};
INSTANTIATE_TEST_SUITE_P(Cases, JobEndsSilently, ::testing::ValuesIn(silent_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Job, SourceDirectoryOf105BytesGivesA123ByteListingCommand) {
    std::string source = "C:\\" + std::string(102, 'D');
    given_listing("");
    m.set_tail(source + " OUT");
    EXPECT_EQ(run().status, 1);
    ASSERT_EQ(m.execs.size(), 1u);
    EXPECT_EQ(m.execs[0].command.size(), 123u);
    EXPECT_EQ(m.execs[0].command, "DIR " + source + "\\*.* /b>random");
}

TEST_F(Job, SourceDirectoryOf106BytesEndsSilentlyBeforeAnyCommand) {
    given_listing("A.ANS\r\n");
    m.set_tail("C:\\" + std::string(103, 'D') + " OUT");
    redirect_output();
    EXPECT_EQ(run().status, 1);
    EXPECT_TRUE(m.execs.empty());
    EXPECT_EQ(m.output_bytes(), test::banner);
    EXPECT_EQ(m.faults.count("resize"), 1u);  // only the start-up's
}

// The copy command is 7 bytes longer than the source directory, picked name and output name:
// here "C:\" and "ABC.DEF" leave 106 bytes for the output name.
TEST_F(Job, CopyCommandOf123BytesRuns) {
    given_listing("ABC.DEF\r\n");
    m.set_tail("C:\\ " + std::string(106, 'O'));
    redirect_output();
    EXPECT_EQ(run().status, 0);
    ASSERT_EQ(m.execs.size(), 2u);
    EXPECT_EQ(m.execs[1].command, "copy C:\\\\ABC.DEF " + std::string(106, 'O'));
    EXPECT_EQ(m.execs[1].command.size(), 123u);
    EXPECT_EQ(program_output(), test::banner + "\r\nCopy C:\\\\ABC.DEF " + std::string(106, 'O') + "\r\n");
}

TEST_F(Job, CopyCommandOf124BytesEndsSilentlyAfterThePasses) {
    given_listing("ABC.DEF\r\n");
    m.set_tail("C:\\ " + std::string(107, 'O'));
    redirect_output();
    EXPECT_EQ(run().status, 1);
    EXPECT_EQ(m.execs.size(), 1u);
    EXPECT_EQ(m.faults.count("open_read"), 2u);
    EXPECT_EQ(program_output(), test::banner);
    EXPECT_FALSE(m.files.exists("C:\\WORK\\RANDOM"));
}

TEST_F(Job, EmptyOutputNameEndsTheCopyCommandInItsBlank) {
    given_listing("ONE.ANS\r\n");
    m.set_tail("C:\\ANSI ");
    redirect_output();
    EXPECT_EQ(run().status, 0);
    ASSERT_EQ(m.execs.size(), 2u);
    EXPECT_EQ(m.execs[1].command, "copy C:\\ANSI\\ONE.ANS ");
    EXPECT_EQ(program_output(), test::banner + "\r\nCopy C:\\ANSI\\ONE.ANS \r\n");
}

TEST_F(Job, ConfirmationFollowsACopyTheInterpreterRefused) {
    given_screens({});
    m.interpreter = [](sim::Machine& machine, const std::string& command) {
        if (command.rfind("DIR", 0) == 0) machine.files.add_file("random", "GONE.ANS\r\n");
        else sim::run_interpreter_command(machine, command);
    };
    m.set_tail("C:\\ANSI C:\\OUT.ANS");
    redirect_output();
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(m.output_of(sim::Writer::interpreter), "File not found - C:\\ANSI\\GONE.ANS\r\n        0 file(s) copied\r\n");
    EXPECT_EQ(program_output(), test::banner + "\r\nCopy C:\\ANSI\\GONE.ANS C:\\OUT.ANS\r\n");
}

TEST_F(Job, ListingOf65535NamesIsCountedDrawnAndPickedRight) {
    std::string listing;
    listing.reserve(65535 * 12);
    auto name = [](uint32_t i) {
        char s[16];
        std::snprintf(s, sizeof s, "N%05u.ANS", i);
        return std::string(s);
    };
    for (uint32_t i = 1; i <= 65535; ++i) listing += name(i) + "\r\n";
    given_listing(listing);
    m.clock = noon_example;
    m.set_tail("C:\\ANSI OUT");
    EXPECT_EQ(run().status, 0);
    // A count of 65,536 draws 1 + FEBCh from FEBCC3h: no redraw.
    const uint32_t line = 65213;
    ASSERT_EQ(m.execs.size(), 2u);
    EXPECT_EQ(m.execs[1].command, "copy C:\\ANSI\\" + name(line) + " OUT");
    // The counting pass reads the whole file, the picking pass up to the picked line's line end.
    EXPECT_EQ(m.faults.count("read"), listing_reads::to_the_end(listing) + listing_reads::of_first_bytes(line * 12));
}

}  // namespace
