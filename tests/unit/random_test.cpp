// The random generator: seeding from the time of day, the step, the draw's bounds, and the two
// worked seeding examples through to the line a run picks.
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

TEST(Draw, EachValueTakesTheFloorOrCeilingOfItsShareOfStates) {
    for (uint32_t count : {3u, 7u, 10u, 1001u}) {
        // The first state of each value, where the draw steps up by one.
        for (uint32_t value = 2; value <= count; ++value) {
            uint32_t first = static_cast<uint32_t>((uint64_t{value - 1} * 0x1000000 + count - 1) / count);
            EXPECT_EQ(random_generator::draw(count, first), value) << count;
            EXPECT_EQ(random_generator::draw(count, first - 1), value - 1) << count;
        }
    }
}

TEST(Generator, StepsWithTheMultiplierAndIncrementModulo2To24) {
    random_generator::state = 0;
    EXPECT_EQ(random_generator::next(), 0xC39EC3u);
    EXPECT_EQ(random_generator::state, 0xC39EC3u);
    random_generator::state = 0xFFFFFF;
    EXPECT_EQ(random_generator::next(), model::step(0xFFFFFF));
    random_generator::state = 0x5EF600;
    EXPECT_EQ(random_generator::next(), 0xFEBCC3u);
}

TEST(Seed, AtMidnightTheStateBecomesZero) {
    random_generator::state = 0x050000;
    random_generator::seed({0, 0, 0, 0});
    EXPECT_EQ(random_generator::state, 0u);
    uint32_t k = random_generator::next();
    EXPECT_EQ(k, 0xC39EC3u);
    EXPECT_EQ(random_generator::draw(1, k), 1u);
    EXPECT_EQ(random_generator::draw(3, k), 3u);
    EXPECT_EQ(random_generator::draw(10, k), 8u);
}

TEST(Seed, At12_34_56_50TheStateBecomes5EF600) {
    EXPECT_EQ(random_generator::seconds_pattern_high(4529650), 0x40E61E10u);
    random_generator::state = 0x050000;
    random_generator::seed({12, 34, 56, 50});
    EXPECT_EQ(random_generator::state, 0x5EF600u);
    uint32_t k = random_generator::next();
    EXPECT_EQ(k, 0xFEBCC3u);
    EXPECT_EQ(random_generator::draw(3, k), 3u);
    EXPECT_EQ(random_generator::draw(10, k), 10u);
}

TEST(Seed, KeepsTheLowByteOfTheState) {
    random_generator::state = 0x1234AB;
    random_generator::seed({12, 34, 56, 50});
    EXPECT_EQ(random_generator::state, 0x5EF6ABu);
}

// Every time of day: the seconds as the nearest single, widened to double, high word pair.
TEST(Seed, PatternOfEveryHundredthOfTheDayIsTheNearestSingle) {
    uint32_t wrong = 0, first_wrong = 0;
    for (uint32_t h = 0; h < 8640000; ++h) {
        uint32_t expected = h == 0 ? 0 : model::double_high(model::nearest_single(h));
        if (random_generator::seconds_pattern_high(h) != expected && wrong++ == 0) first_wrong = h;
    }
    EXPECT_EQ(wrong, 0u) << "first at " << first_wrong << " hundredths";
}

// The worked examples through a whole run: the line named in the copy command.
struct PickCase {
    const char* name;
    dos::Time time;
    uint32_t names;
    uint32_t line;
};

const PickCase pick_cases[] = {
    {"midnight_nine_names", {0, 0, 0, 0}, 9, 8},
    {"midnight_two_names_redrawn", {0, 0, 0, 0}, 2, model::picked_line({0, 0, 0, 0}, 2)},
    {"noon_example_two_names_redrawn", {12, 34, 56, 50}, 2, model::picked_line({12, 34, 56, 50}, 2)},
    {"noon_example_nine_names_redrawn", {12, 34, 56, 50}, 9, model::picked_line({12, 34, 56, 50}, 9)},
    {"noon_example_one_name", {12, 34, 56, 50}, 1, 1},
    {"last_hundredth_of_the_day", {23, 59, 59, 99}, 50, model::picked_line({23, 59, 59, 99}, 50)},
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

TEST(PickedLineModel, RedrawsOfTheExamplesAreWhatTheTableExpects) {
    // The redrawn examples above rest on the model; pin it to the worked numbers.
    EXPECT_EQ(model::seeded(0x050000, {12, 34, 56, 50}), 0x5EF600u);
    EXPECT_EQ(model::step(0x5EF600), 0xFEBCC3u);
    EXPECT_EQ(model::draw(10, 0xFEBCC3), 10u);
    EXPECT_EQ(model::picked_line({0, 0, 0, 0}, 9), 8u);
    EXPECT_EQ(model::step_back(model::step(0x123456)), 0x123456u);
}

}  // namespace
