// The program's memory block: a refused resize at start-up gives the bare failure text, one after
// start-up the short report with status 255 and no putting back of the cursor or break checking.
#include "support.h"

namespace {

using sim::Fault;

struct StartCase {
    const char* name;
    std::vector<Fault> resizes;  // the answers to the first resizes
    const char* text;
};

const StartCase start_cases[] = {
    {"arena_destroyed", {Fault::error(7)}, "DOS memory-arena error"},
    {"largest_refused_as_well", {Fault::no_memory(0x100), Fault::no_memory(0x80)}, "DOS memory-arena error"},
    {"largest_then_arena_destroyed", {Fault::no_memory(0x100), Fault::error(7)}, "DOS memory-arena error"},
    {"invalid_block", {Fault::error(9)}, "Far heap corrupt"},
    // The largest size offered is taken, but it cannot hold the whole image.
    {"largest_short_of_the_image", {Fault::no_memory(0x100)}, "Out of memory"},
};

class StartUpResize : public test::ProgramTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUpResize, FailsWithTheBareTextAndChangesNothing) {
    const StartCase& c = GetParam();
    for (size_t i = 0; i < c.resizes.size(); ++i) m.faults.fail_service("resize", uint32_t(i + 1), c.resizes[i]);
    m.break_checking = true;
    m.set_tail("?");
    sim::RunResult r = run();
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(m.output_bytes(), c.text);  // no banner, no line end before or after
    EXPECT_EQ(m.vectors, test::original_vectors());
    EXPECT_TRUE(m.break_checking);
    EXPECT_EQ(m.faults.count("put_cell"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Refusals, StartUpResize, ::testing::ValuesIn(start_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartUpResizeTo, LargestSizeOfferedIsTaken) {
    sim::Machine m;
    m.faults.fail_service("resize", 1, Fault::no_memory(0x300));
    EXPECT_EQ(sim::run_program(m).status, 0);
    EXPECT_EQ(m.memory.block, 0x300);
    EXPECT_EQ(m.output_bytes(), "");  // the console got the banner
    EXPECT_GT(m.faults.count("put_cell"), 0u);
}

// After start-up: refusals of the resizes around the listing command.
struct ChainCase {
    const char* name;
    uint32_t resize;  // 2: giving back before the command, 3: taking back after it
    Fault fault;
    bool child_destroys_arena;
    const char* text;
};

const ChainCase chain_cases[] = {
    {"arena_destroyed_at_give_back", 2, Fault::error(7), false, "DOS memory-arena error"},
    {"invalid_block_at_give_back", 2, Fault::error(9), false, "Far heap corrupt"},
    {"arena_destroyed_at_take_back", 3, Fault::error(7), false, "DOS memory-arena error"},
    {"invalid_block_at_take_back", 3, Fault::error(9), false, "Far heap corrupt"},
    {"arena_destroyed_by_the_command", 0, Fault{}, true, "DOS memory-arena error"},
};

class MemoryChain : public test::ProgramTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(MemoryChain, GivesTheShortReportAndLeavesBreakCheckingOff) {
    const ChainCase& c = GetParam();
    given_screens({"ONE.ANS"});
    m.set_tail("C:\\ANSI C:\\OUT.ANS");
    m.break_checking = true;
    m.keys.presses.push_back({' '});
    if (c.resize) m.faults.fail_service("resize", c.resize, c.fault);
    if (c.child_destroys_arena)
        m.interpreter = [](sim::Machine& machine, const std::string& command) {
            sim::run_interpreter_command(machine, command);
            machine.memory.arena_damaged = true;
        };
    EXPECT_EQ(run().status, 255);
    EXPECT_EQ(report_output(), std::string("\r\n") + c.text + "\r\n");  // no place, no key prompt
    EXPECT_EQ(m.keys.waits, 0u);
    EXPECT_FALSE(m.break_checking);
    EXPECT_EQ(m.vectors, test::vectors_after_an_end());
    EXPECT_EQ(m.video.cursor_shape, sim::hidden_cursor);  // not put back
    EXPECT_FALSE(m.files.exists("C:\\OUT.ANS"));
    EXPECT_EQ(m.handles_open_at_end, 0u);
}

INSTANTIATE_TEST_SUITE_P(Refusals, MemoryChain, ::testing::ValuesIn(chain_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A command that leaves a resident program right above the block: taking the memory back is
// refused ("Out of memory", caught), and the clean-up runs in the block kept meanwhile. The machine
// makes the transient buffers unreachable while they lie beyond the block, so a use of them fails.
struct ResidentCase {
    const char* name;
    const char* command;  // the one that stays resident
    bool copied;
};

const ResidentCase resident_cases[] = {
    {"after_the_listing", "DIR ", false},
    {"after_the_copy", "copy ", true},
};

class ResidentAbove : public test::ProgramTest, public ::testing::WithParamInterface<ResidentCase> {};

TEST_P(ResidentAbove, CleanUpRunsInTheBlockKept) {
    const ResidentCase& c = GetParam();
    given_screens({"ONE.ANS"});
    m.set_tail("C:\\ANSI C:\\OUT.ANS");
    redirect_output();
    m.interpreter = [prefix = std::string(c.command)](sim::Machine& machine, const std::string& command) {
        sim::run_interpreter_command(machine, command);
        if (command.rfind(prefix, 0) == 0) machine.memory.free_after = 0;
    };
    EXPECT_EQ(run().status, 1);
    EXPECT_EQ(program_output(), test::banner);  // no confirmation line
    EXPECT_EQ(report_output(), "");
    EXPECT_EQ(m.memory.block, m.resident_paragraphs);
    EXPECT_FALSE(m.files.exists("C:\\WORK\\RANDOM"));
    EXPECT_EQ(m.files.exists("C:\\OUT.ANS"), c.copied);
    EXPECT_EQ(m.handles_open_at_end, 0u);
}

INSTANTIATE_TEST_SUITE_P(Commands, ResidentAbove, ::testing::ValuesIn(resident_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoryChain, ShortReportOnTheConsoleFollowsTheProgramsLastLine) {
    given_screens({});
    m.set_tail("C:\\ANSI C:\\OUT.ANS");
    m.faults.fail_service("resize", 2, Fault::error(7));
    EXPECT_EQ(run().status, 255);
    EXPECT_EQ(m.video.row_text(1), texts::banner);
    EXPECT_EQ(m.video.row_text(3), "");
    EXPECT_EQ(m.video.row_text(4), "DOS memory-arena error");
}

}  // namespace
