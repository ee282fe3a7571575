// The packer against the format's definition (lz::unpack), and unpacking in place: the packed
// bytes laid where the output goes, read from the end down. test_stub.py runs the real stub on
// the 8086 model over the same samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pack/lz.h"
#include "samples.h"

namespace {

// Packed bytes written by hand, in the order the decoder reads them: bit bytes taken where a bit
// is needed and none is left, whole bytes between them. Laid out reversed, as the decoder reads
// from the last byte down.
class Hand {
public:
    // The byte read first holds no bit: only the 1 that ends its bits.
    Hand() : read_order_(1, 0x80) {}
    Hand& bits(const std::string& ones_and_zeros) {
        for (char c : ones_and_zeros) {
            if (left_ == 0) {
                at_ = read_order_.size();
                read_order_.push_back(0);
                left_ = 8;
            }
            --left_;
            read_order_[at_] |= uint8_t((c == '1') << left_);
        }
        return *this;
    }
    Hand& byte(uint8_t value) {
        read_order_.push_back(value);
        return *this;
    }
    lz::Bytes packed() const { return lz::Bytes(read_order_.rbegin(), read_order_.rend()); }

private:
    lz::Bytes read_order_;
    size_t at_ = 0;
    unsigned left_ = 0;
};

TEST(Pack, RoundTripsInPlace) {
    // The fewest bits, the program's weight, and a weight that leaves few matches.
    for (double weight : {0.0, samples::weight, 1.5})
        for (const auto& sample : samples::all()) {
            const lz::Bytes& data = sample.bytes;
            lz::Bytes packed = lz::pack(data, weight);
            EXPECT_EQ(lz::unpack(packed, data.size()), data) << sample.name << " at " << weight;
            EXPECT_EQ(lz::in_place_overrun(packed, data.size()), 0u) << sample.name << " at " << weight;
            // The bytes left in place are the output's own.
            size_t in_place = lz::left_in_place(packed, data.size());
            ASSERT_LE(in_place, packed.size()) << sample.name;
            EXPECT_TRUE(std::equal(data.begin(), data.begin() + long(in_place), packed.begin())) << sample.name;
            EXPECT_EQ(lz::pack(data, weight), packed) << sample.name << ": not the same bytes twice";
        }
}

TEST(Pack, LeavesBytesInPlaceWhereTheStreamWouldEndEarly) {
    // Packed with nothing left in place, the reads meet the writes after literals above the
    // stream's end: the decoder would stop there, its last bytes not yet written.
    lz::Bytes data = samples::text("BDAADBDB");
    lz::Bytes loose = lz::pack_leaving(data, 0, 0);
    EXPECT_NE(lz::unpack(loose, data.size()), data);
    lz::Bytes packed = lz::pack(data, 0);
    EXPECT_EQ(lz::unpack(packed, data.size()), data);
    EXPECT_GT(lz::left_in_place(packed, data.size()), 0u);
}

TEST(Pack, PacksWhatRepeats) {
    EXPECT_LE(lz::pack(lz::Bytes(5000, 0), 0).size(), 10u);
    // Eight copies of 30 bytes within reach cost at most 9 bytes each, with the splitting of the
    // literals around them, instead of 30.
    EXPECT_LE(lz::pack(samples::named("matches_at_each_kind_of_offset"), 0).size(), 20003u - 8 * (30 - 9));
    // Zero fill below bytes that do not repeat: the stream ends right below the fill, whatever
    // bits its match leaves in their byte, the 1,000 bytes below it in place.
    EXPECT_LE(lz::pack(samples::named("zeros_inside"), 0).size(), 2703u - 700 + 16);
    // Bytes that never repeat cost one literal run: a few bytes over their count.
    EXPECT_LE(lz::pack(samples::named("no_repeats"), 0).size(), 3003u + 8);
    // Nothing repeats: one literal run, which ends the stream. No data: nothing to begin it.
    EXPECT_EQ(lz::unpack(lz::pack({1, 2, 3}, 0), 3), lz::Bytes({1, 2, 3}));
    EXPECT_THROW(lz::pack({}, 0), std::invalid_argument);
}

TEST(Pack, CountsTheDecodersInstructions) {
    // A literal run of one, a match of two at offset 1, and a literal run of one, which ends
    // the stream with one byte in place: each path as stub.S runs it.
    //   the first run's gamma 1 with the bit byte taken first: inc, add, jnc, call, jnz, lodsb,
    //   adc, jnc, ret = 9; rep movsb of 1; the end test: cmp, je = 2; after literals, 0: 3;
    //   new offset: gamma 1: inc, add, jnc = 3, the low byte: 4; length less one, gamma 1: 3;
    //   the copy: 4 and one element; after a match, 0: 2; gamma 1: 3; rep movsb of 1; the end
    //   test: 2; the end: 2.
    lz::Bytes packed = Hand().bits("0").byte('C').bits("00").byte(0).bits("000").byte('B').packed();
    packed.insert(packed.begin(), 'A');
    EXPECT_EQ(lz::unpack(packed, 5), lz::Bytes({'A', 'B', 'C', 'C', 'C'}));
    EXPECT_EQ(lz::left_in_place(packed, 5), 1u);
    EXPECT_EQ(lz::decoder_instructions(packed, 5), 9u + 1 + 2 + 3 + 3 + 4 + 3 + 5 + 2 + 3 + 1 + 2 + 2);
}

TEST(Unpack, RefusesBytesNotOfTheForm) {
    const std::pair<const char*, std::pair<lz::Bytes, size_t>> cases[] = {
        {"nothing", {{}, 5}},
        // Else a bit byte of zeros and a literal run of one: 'A'.
        {"a first byte without the 1 that ends its bits", {{'A', 0, 0}, 1}},
        {"a match at the last offset before any", {Hand().bits("0").byte('A').bits("10").packed(), 3}},
        {"a match beyond the output", {Hand().bits("0").byte('A').bits("00").byte(5).bits("0").packed(), 10}},
        {"literals past the end", {Hand().bits("110").byte('A').packed(), 10}},
        {"more output than expected", {Hand().bits("110").byte('A').byte('B').byte('C').packed(), 2}},
        {"an offset beyond 65280",
         {Hand().bits("0").byte('A').bits("0").bits("10101010101010100").byte(0).bits("0").packed(), 70000}},
        {"a gamma code beyond 16 bits", {Hand().bits(std::string(34, '1')).packed(), 10}},
    };
    for (const auto& [name, packed] : cases)
        EXPECT_THROW(lz::unpack(packed.first, packed.second), std::runtime_error) << name;
}

}  // namespace
