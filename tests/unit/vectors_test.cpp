// What the interrupt vectors point at: the program's own handlers while it runs, the ones it found
// while a command runs (its do-nothing break action stays), and the found ones again at the end.
#include "support.h"

namespace {

using Vectors = std::map<uint8_t, dos::FarPtr>;

// The simulated machine's vectors at load, and the program's handlers at 1F2E:0200h + number.
const Vectors own = {{0x00, 0x1F2E0200}, {0x04, 0x1F2E0204}, {0x23, 0x1F2E0223}, {0x24, 0x1F2E0224}};
const Vectors found = {{0x00, 0xF000FF53}, {0x04, 0xF000FF54}, {0x23, 0x0A120146}, {0x24, 0x0A12014A}};
const Vectors handed_over = {{0x00, 0xF000FF53}, {0x04, 0xF000FF54}, {0x23, 0x1F2E0223}, {0x24, 0x0A12014A}};

struct VectorCase {
    const char* name;
    std::function<void(sim::Machine&)> listing_command_does;
    Vectors during_copy, at_end;
};

const VectorCase vector_cases[] = {
    {"commands_change_nothing", [](sim::Machine&) {}, handed_over, handed_over},
    // A debugger made resident by the command: its handler is the one found from then on.
    {"command_leaves_its_divide_handler", [](sim::Machine& m) { m.vectors[0x00] = 0x12340056; },
     {{0x00, 0x12340056}, {0x04, 0xF000FF54}, {0x23, 0x1F2E0223}, {0x24, 0x0A12014A}},
     {{0x00, 0x12340056}, {0x04, 0xF000FF54}, {0x23, 0x1F2E0223}, {0x24, 0x0A12014A}}},
};

class VectorsOfARun : public test::ProgramTest, public ::testing::WithParamInterface<VectorCase> {};

TEST_P(VectorsOfARun, AreTheProgramsOwnBetweenCommandsAndTheFoundOnesDuringThem) {
    const VectorCase& c = GetParam();
    given_screens({"ONE.ANS"});
    m.set_tail("C:\\ANSI C:\\OUT.ANS");
    m.interpreter = [&c](sim::Machine& machine, const std::string& command) {
        sim::run_interpreter_command(machine, command);
        if (command.rfind("DIR", 0) == 0) c.listing_command_does(machine);
    };
    // The seed, the search for "random" before the listing, both passes' opens and the clean-up's
    // search and deletion: the program's own steps.
    std::vector<std::string> steps;
    std::vector<Vectors> during_steps;
    m.before_each_service = [&](const sim::Machine& machine, const char* service) {
        for (const char* step : {"time_of_day", "open_read", "find_first", "remove"})
            if (std::string(service) == step) {
                steps.push_back(step);
                during_steps.push_back(machine.vectors);
            }
    };
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"time_of_day", "find_first", "open_read", "open_read", "find_first",
                                                "remove"}));
    for (size_t i = 0; i < during_steps.size(); ++i) EXPECT_EQ(during_steps[i], own) << steps[i];
    ASSERT_EQ(m.execs.size(), 2u);
    EXPECT_EQ(m.execs[0].vectors, handed_over);
    EXPECT_EQ(m.execs[1].vectors, c.during_copy);
    EXPECT_EQ(m.vectors, c.at_end);
}

INSTANTIATE_TEST_SUITE_P(Commands, VectorsOfARun, ::testing::ValuesIn(vector_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
