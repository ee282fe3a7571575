// The packer against the format's definition (lz::unpack), and the stream unpacked in place at the
// gap it is given, in one buffer as the stub does it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "pack/lz.h"

namespace {

lz::Bytes text(const std::string& s) { return lz::Bytes(s.begin(), s.end()); }

lz::Bytes noise(size_t n, uint32_t seed) {
    lz::Bytes out(n);
    for (auto& b : out) b = uint8_t((seed = seed * 1103515245 + 12345) >> 16);
    return out;
}

std::map<std::string, lz::Bytes> samples() {
    lz::Bytes far = noise(lz::max_offset + 400, 7);
    std::copy(far.begin(), far.begin() + 300, far.begin() + lz::max_offset);  // at the largest offset
    lz::Bytes zeros_inside = noise(2000, 3);
    zeros_inside.insert(zeros_inside.begin() + 1000, 700, 0);  // a run of zero fill inside
    return {
        {"empty", {}},
        {"one byte", {0x41}},
        {"no repeats", noise(3000, 1)},
        {"one long run", lz::Bytes(5000, 0)},
        {"zeros inside", zeros_inside},
        {"match at the largest offset", far},
        {"text", text("Out of memory\r\nOut of memory\r\nOut of memor\0y")},
    };
}

// The stub's order: the stream from GAP up in the same buffer the output is written from 0. A
// stream spoilt by the output may run anywhere: what it reaches outside the buffer ends it.
lz::Bytes unpack_in_place_unchecked(const lz::Bytes& stream, size_t gap, size_t size, bool& overran) {
    lz::Bytes memory(std::max(gap + stream.size(), size), 0xCC);
    std::copy(stream.begin(), stream.end(), memory.begin() + gap);
    size_t in = gap, out = 0;
    unsigned bits = 0, held = 0;
    auto bit = [&] {
        if (!bits) held = memory.at(in++), bits = 8;
        return (held >> --bits) & 1;
    };
    auto put = [&](uint8_t value) {
        overran |= out >= in;  // the first stream byte not yet read lies at in
        memory.at(out++) = value;
    };
    auto gamma = [&] {
        unsigned v = 1;
        while (!bit()) v = v * 2 + bit();
        return v;
    };
    for (;;) {
        if (!bit())
            for (unsigned n = gamma(); n; --n) {
                uint8_t value = memory.at(in++);
                put(value);
            }
        unsigned high = gamma();
        if (high == lz::end_marker) break;
        size_t offset = (high - 1) * 256 + memory.at(in++) + 1;
        for (unsigned n = gamma() + 1; n; --n) put(memory.at(out - offset));
    }
    memory.resize(out);
    return memory;
}

// The bytes unpacked, or none when the output ran over the stream.
lz::Bytes unpack_in_place(const lz::Bytes& stream, size_t gap, size_t size) {
    bool overran = false;
    try {
        lz::Bytes out = unpack_in_place_unchecked(stream, gap, size, overran);
        return overran ? lz::Bytes{} : out;
    } catch (const std::out_of_range&) {
        return {};
    }
}

TEST(Pack, RoundTripsThroughTheDefinition) {
    for (const auto& [name, data] : samples()) {
        lz::Bytes stream = lz::pack(data);
        EXPECT_EQ(lz::unpack(stream), data) << name;
        EXPECT_EQ(lz::pack(data), stream) << name << ": not the same bytes twice";
    }
}

TEST(Pack, PacksWhatRepeats) {
    EXPECT_LE(lz::pack(lz::Bytes(5000, 0)).size(), 8u);
    EXPECT_LE(lz::pack(samples()["match at the largest offset"]).size(), lz::max_offset + 100 + 20);
    // Bytes that never repeat cost one literal run: a few bytes over their count.
    EXPECT_LE(lz::pack(noise(3000, 1)).size(), 3000u + 8);
}

TEST(Pack, UnpacksInPlaceAtItsGapAndNotBelow) {
    for (const auto& [name, data] : samples()) {
        if (data.empty()) continue;
        lz::Bytes stream = lz::pack(data);
        size_t gap = lz::in_place_gap(stream);
        EXPECT_GE(gap + stream.size(), data.size()) << name;
        EXPECT_EQ(unpack_in_place(stream, gap, data.size()), data) << name;
        // One byte lower and the output runs over a stream byte not yet read.
        if (gap > 0) EXPECT_NE(unpack_in_place(stream, gap - 1, data.size()), data) << name;
    }
}

TEST(Pack, RefusesStreamsNotOfTheForm) {
    EXPECT_THROW(lz::unpack({}), std::runtime_error);                 // ends before its end marker
    EXPECT_THROW(lz::unpack({0x40, 0x00}), std::runtime_error);       // a match before any byte
}

}  // namespace
