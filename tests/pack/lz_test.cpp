// The packer against the format's definition (lz::unpack). Unpacking in place, at the gap the
// packer gives, is the real stub's work: test_stub.py runs it on the 8086 model over the same
// samples.
#include <gtest/gtest.h>

#include "pack/lz.h"
#include "samples.h"

namespace {

TEST(Pack, RoundTripsThroughTheDefinition) {
    // The fewest bits, the program's weight, and a weight that leaves few matches.
    for (double weight : {0.0, samples::weight, 1.5})
        for (const auto& sample : samples::all()) {
            lz::Bytes stream = lz::pack(sample.bytes, weight);
            EXPECT_EQ(lz::unpack(stream), sample.bytes) << sample.name << " at " << weight;
            EXPECT_EQ(lz::pack(sample.bytes, weight), stream) << sample.name << ": not the same bytes twice";
        }
}

TEST(Pack, PacksWhatRepeats) {
    EXPECT_LE(lz::pack(lz::Bytes(5000, 0), 0).size(), 10u);
    // Six copies of 30 bytes within reach cost at most 12 bytes each, with the splitting of the
    // literals around them, instead of 30.
    EXPECT_LE(lz::pack(samples::named("matches_at_each_kind_of_offset"), 0).size(), 20000u - 6 * (30 - 12));
    // Bytes that never repeat cost one literal run: a few bytes over their count.
    EXPECT_LE(lz::pack(samples::named("no_repeats"), 0).size(), 3000u + 8);
}

TEST(Pack, RefusesStreamsNotOfTheForm) {
    const std::pair<const char*, lz::Bytes> cases[] = {
        {"nothing", {}},
        {"no end", {0x40, 0x41}},                                // a literal, no nibble for its offset
        {"a match at the last offset before any", {0x31}},
        {"a match before the start", {0x52, 0x41, 0xFF}},        // one literal, offset 257
        {"ext past the end", {0xC0}},                            // 3 + ext literals, no nibble
        {"literals past the end", {0xC0, 0x05, 0x41}},           // 8 literals, one there
    };
    for (const auto& [name, stream] : cases) EXPECT_THROW(lz::unpack(stream), std::runtime_error) << name;
}

}  // namespace
