// Fairness of pick_line counted over every generator state taken as the first: the direct draws
// of each line counted from where the draw steps up, the redrawn states followed one by one.
#include <algorithm>

#include "picker/job.h"
#include "picker/random.h"
#include "random_model.h"
#include "support.h"

namespace {

constexpr uint64_t states = 1u << 24;

// The line pick_line gives when the generator's next state is k.
uint32_t pick_from(uint32_t count, uint32_t k) {
    random_generator::state = model::step_back(k);
    return job::pick_line(count);
}

// The first state whose direct draw is line (the draw steps up there).
uint32_t first_state_of(uint32_t count, uint32_t line) {
    return static_cast<uint32_t>((uint64_t{line - 1} * states + count - 1) / count);
}

struct Shares {
    std::vector<uint64_t> of_line;  // index 0 unused
    uint32_t longest_redraw = 0;    // draws taken by the longest redraw
    bool every_redraw_ended = true;
};

Shares count_shares(uint32_t names) {
    uint32_t count = names + 1;
    Shares s;
    s.of_line.assign(names + 1, 0);
    for (uint32_t line = 1; line <= names; ++line) {
        uint32_t first = first_state_of(count, line), next = first_state_of(count, line + 1);
        // The edges of each line's run of direct states, checked through pick_line itself.
        EXPECT_EQ(pick_from(count, first), line);
        EXPECT_EQ(pick_from(count, next - 1), line);
        s.of_line[line] += next - first;
    }
    for (uint32_t k = first_state_of(count, count); k < states; ++k) {
        uint32_t line = pick_from(count, k);
        if (line == 0 || line >= count) return s.every_redraw_ended = false, s;
        s.of_line[line] += 1;
        // How many draws it took: the steps from k to where the generator stopped.
        uint32_t draws = 1;
        for (uint32_t at = k; at != random_generator::state && draws <= 64; at = model::step(at)) ++draws;
        if (draws > 64) s.every_redraw_ended = false;
        s.longest_redraw = std::max(s.longest_redraw, draws);
    }
    return s;
}

TEST(Fairness, EveryLineOfUpTo1000NamesGetsItsShareWithin0_05Percent) {
    uint32_t longest_redraw = 0;
    for (uint32_t names = 1; names <= 1000; ++names) {
        Shares s = count_shares(names);
        ASSERT_TRUE(s.every_redraw_ended) << names << " names";
        longest_redraw = std::max(longest_redraw, s.longest_redraw);
        uint64_t total = 0;
        for (uint32_t line = 1; line <= names; ++line) {
            total += s.of_line[line];
            double deviation = std::abs(double(s.of_line[line]) * names / states - 1.0);
            ASSERT_LE(deviation, 0.0005) << names << " names, line " << line << ": " << s.of_line[line] << " states";
        }
        ASSERT_EQ(total, states) << names << " names";
    }
    RecordProperty("longest_redraw", static_cast<int>(longest_redraw));
}

// Each line's states for a few listings, counted once apart from the program, in exact integer
// arithmetic over every first state with the redraws followed: any change to the step, the draw
// or the redraw moves them.
TEST(Fairness, SharesOfSmallListingsAreTheCountedOnes) {
    const std::vector<std::vector<uint64_t>> shares = {
        {16777216},
        {8388687, 8388529},
        {5592472, 5592303, 5592441},
        {1677707, 1677734, 1677705, 1677706, 1677702, 1677718, 1677748, 1677713, 1677739, 1677744},
    };
    for (const std::vector<uint64_t>& expected : shares) {
        Shares s = count_shares(static_cast<uint32_t>(expected.size()));
        EXPECT_EQ(std::vector<uint64_t>(s.of_line.begin() + 1, s.of_line.end()), expected) << expected.size() << " names";
    }
}

TEST(Fairness, At65535NamesTheSharesDifferByAtMostOneState) {
    Shares s = count_shares(65535);
    ASSERT_TRUE(s.every_redraw_ended);
    auto [low, high] = std::minmax_element(s.of_line.begin() + 1, s.of_line.end());
    EXPECT_EQ(*low, 256u);
    EXPECT_LE(*high - *low, 1u);
}

}  // namespace
