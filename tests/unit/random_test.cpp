// The random generator: seeding from the time of day, the step, the draw's bounds, and the worked
// seeding examples through to the line a run picks.
#include "picker/job.h"
#include "picker/random.h"
#include "random_model.h"
#include "support.h"

namespace {

TEST(Draw, StaysWithinOneToCountAtBothEndsOfTheState) {
    for (uint32_t count : {1u, 2u, 3u, 4u, 8u, 10u, 1000u, 32767u, 65536u, 1u << 20})
        EXPECT_EQ(random_generator::draw(count, 0), 1u) << count;
    EXPECT_EQ(random_generator::draw(4, 0xFFFFFF), 4u);  // single precision would round up to 5
    EXPECT_EQ(random_generator::draw(8, 0xFFFFFF), 8u);  // and to 9
    EXPECT_EQ(random_generator::draw(1, 0xFFFFFF), 1u);
    EXPECT_EQ(random_generator::draw(65536, 0xFFFFFF), 65536u);
}

// Counted over every state: 2^24 states shared among count values as evenly as can be, each value
// taking the floor or the ceiling of 2^24 / count, and in order, the values rising with the state.
TEST(Draw, EachValueTakesTheFloorOrCeilingOfItsShareOfStates) {
    constexpr uint32_t states = 0x1000000;
    for (uint32_t count : {3u, 7u, 10u, 1001u}) {
        std::vector<uint32_t> taken(count + 2, 0);
        uint32_t previous = 1, out_of_order = 0;
        for (uint32_t k = 0; k < states; ++k) {
            uint32_t value = random_generator::draw(count, k);
            if (value < previous || value > previous + 1) ++out_of_order;
            previous = value;
            ++taken[value <= count ? value : count + 1];
        }
        EXPECT_EQ(out_of_order, 0u) << count;
        EXPECT_EQ(taken[0], 0u) << count;
        EXPECT_EQ(taken[count + 1], 0u) << count;
        for (uint32_t value = 1; value <= count; ++value) {
            EXPECT_GE(taken[value], states / count) << count << " " << value;
            EXPECT_LE(taken[value], (states + count - 1) / count) << count << " " << value;
        }
    }
}

// The generator's states and the seeding examples were worked out once from the rules, apart from
// the program, in exact rational arithmetic; the redraws of the picked lines below follow them.
TEST(Generator, StepsWithTheMultiplierAndIncrementModulo2To24) {
    const std::pair<uint32_t, uint32_t> steps[] = {
        {0x000000, 0xC39EC3}, {0xFFFFFF, 0xC65AC6}, {0x5EF600, 0xFEBCC3},
        {0xC39EC3, 0x5B8E7A}, {0xFEBCC3, 0xA2347A}, {0x570A00, 0x6680C3},
    };
    for (auto [from, to] : steps) {
        random_generator::state = from;
        EXPECT_EQ(random_generator::next(), to) << std::hex << from;
        EXPECT_EQ(random_generator::state, to) << std::hex << from;
    }
}

struct SeedCase {
    const char* name;
    dos::Time time;
    uint32_t hundredths;
    uint32_t pattern_high;  // of the double that holds the seconds as a single
    uint32_t state;         // seeded from 050000h
    uint32_t first;         // the first state drawn
    std::vector<std::pair<uint32_t, uint32_t>> draws;  // line count and draw from the first state
};

const SeedCase seed_cases[] = {
    {"midnight", {0, 0, 0, 0}, 0, 0x00000000, 0x000000, 0xC39EC3, {{1, 1}, {3, 3}, {10, 8}}},
    {"at_12_34_56_50", {12, 34, 56, 50}, 4529650, 0x40E61E10, 0x5EF600, 0xFEBCC3, {{3, 3}, {10, 10}}},
    {"last_hundredth_of_the_day", {23, 59, 59, 99}, 8639999, 0x40F517FF, 0x570A00, 0x6680C3, {{51, 21}}},
};

class Seed : public ::testing::TestWithParam<SeedCase> {};

TEST_P(Seed, GivesTheStateAndTheFirstDraws) {
    const SeedCase& c = GetParam();
    EXPECT_EQ(random_generator::seconds_pattern_high(c.hundredths), c.pattern_high);
    random_generator::state = 0x050000;
    random_generator::seed(c.time);
    EXPECT_EQ(random_generator::state, c.state);
    uint32_t k = random_generator::next();
    EXPECT_EQ(k, c.first);
    for (auto [count, drawn] : c.draws) EXPECT_EQ(random_generator::draw(count, k), drawn) << count;
}

INSTANTIATE_TEST_SUITE_P(Examples, Seed, ::testing::ValuesIn(seed_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SeedState, KeepsTheLowByteOfTheState) {
    random_generator::state = 0x1234AB;
    random_generator::seed({12, 34, 56, 50});
    EXPECT_EQ(random_generator::state, 0x5EF6ABu);
}

// Every time of day: the seconds as the nearest single, widened to double, high word pair.
TEST(SeedPattern, OfEveryHundredthOfTheDayIsTheNearestSingle) {
    uint32_t wrong = 0, first_wrong = 0;
    for (uint32_t h = 0; h < 8640000; ++h) {
        uint32_t expected = h == 0 ? 0 : model::double_high(model::nearest_single(h));
        if (random_generator::seconds_pattern_high(h) != expected && wrong++ == 0) first_wrong = h;
    }
    EXPECT_EQ(wrong, 0u) << "first at " << first_wrong << " hundredths";
}

// The examples through a whole run: the line named in the copy command. A draw of the line count
// stands for no line and is drawn again from the next state.
struct PickCase {
    const char* name;
    dos::Time time;
    uint32_t names;
    uint32_t line;
};

const PickCase pick_cases[] = {
    {"midnight_nine_names", {0, 0, 0, 0}, 9, 8},                  // C39EC3 draws 8 of 10
    {"midnight_two_names_redrawn", {0, 0, 0, 0}, 2, 2},           // C39EC3 draws 3 of 3, 5B8E7A 2
    {"noon_example_two_names_redrawn", {12, 34, 56, 50}, 2, 2},   // FEBCC3 draws 3 of 3, A2347A 2
    {"noon_example_nine_names_redrawn", {12, 34, 56, 50}, 9, 7},  // FEBCC3 draws 10 of 10, A2347A 7
    {"noon_example_one_name", {12, 34, 56, 50}, 1, 1},            // FEBCC3 draws 1 of 2
    {"last_hundredth_of_the_day", {23, 59, 59, 99}, 50, 21},      // 6680C3 draws 21 of 51
};

class PickedLine : public test::ProgramTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickedLine, IsTheLineTheSeedAndDrawGive) {
    const PickCase& c = GetParam();
    std::string listing;
    for (uint32_t i = 1; i <= c.names; ++i) listing += "LINE" + std::to_string(i) + ".ANS\r\n";
    given_listing(listing);
    m.clock = c.time;
    m.set_tail("C:\\ANSI OUT");
    EXPECT_EQ(run().status, 0);
    ASSERT_EQ(m.execs.size(), 2u);
    EXPECT_EQ(m.execs[1].command, "copy C:\\ANSI\\LINE" + std::to_string(c.line) + ".ANS OUT");
}

INSTANTIATE_TEST_SUITE_P(Examples, PickedLine, ::testing::ValuesIn(pick_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
