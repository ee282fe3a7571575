// The packer against the format's definition (lz::unpack). Unpacking in place, at the gap the
// packer gives, is the real stub's work: test_stub.py runs it on the 8086 model over the same
// samples.
#include <gtest/gtest.h>

#include "pack/lz.h"
#include "samples.h"

namespace {

TEST(Pack, RoundTripsThroughTheDefinition) {
    for (const auto& sample : samples::all()) {
        lz::Bytes stream = lz::pack(sample.bytes);
        EXPECT_EQ(lz::unpack(stream), sample.bytes) << sample.name;
        EXPECT_EQ(lz::pack(sample.bytes), stream) << sample.name << ": not the same bytes twice";
    }
}

TEST(Pack, PacksWhatRepeats) {
    EXPECT_LE(lz::pack(lz::Bytes(5000, 0)).size(), 8u);
    EXPECT_LE(lz::pack(samples::named("match_at_the_largest_offset")).size(), lz::max_offset + 100 + 20);
    // Bytes that never repeat cost one literal run: a few bytes over their count.
    EXPECT_LE(lz::pack(samples::named("no_repeats")).size(), 3000u + 8);
}

TEST(Pack, RefusesStreamsNotOfTheForm) {
    EXPECT_THROW(lz::unpack({}), std::runtime_error);                 // ends before its end marker
    EXPECT_THROW(lz::unpack({0x40, 0x00}), std::runtime_error);       // a match before any byte
}

}  // namespace
