#include "samples.h"

#include <algorithm>
#include <stdexcept>

namespace samples {
namespace {

lz::Bytes noise(size_t n, uint32_t seed) {
    lz::Bytes out(n);
    for (auto& b : out) b = uint8_t((seed = seed * 1103515245 + 12345) >> 16);
    return out;
}

lz::Bytes join(lz::Bytes a, const lz::Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

lz::Bytes text(const std::string& s) { return lz::Bytes(s.begin(), s.end()); }

namespace {

// An image: a near jump, as the stub's entry takes its place, then DATA.
lz::Bytes image(const lz::Bytes& data) { return join({0xE9, 0x34, 0x12}, data); }

}  // namespace

std::vector<Sample> all() {
    // Copies at the largest and the least offset of each length of the offset's high part, and
    // the least there is.
    lz::Bytes edges = noise(20000, 7);
    unsigned at = 16100;
    for (unsigned offset : {1u, 256u, 257u, 768u, 769u, 3840u, 3841u, 16000u}) {
        std::copy(edges.begin() + at - offset, edges.begin() + at - offset + 30, edges.begin() + at);
        at += 50;
    }
    lz::Bytes zeros_inside = noise(2000, 3);
    zeros_inside.insert(zeros_inside.begin() + 1000, 700, 0);  // a run of zero fill inside
    lz::Bytes pattern;
    for (unsigned k = 0; k < 9000; ++k) pattern.push_back(uint8_t("\x90\xCD\x21"[k % 3] + k / 3000));
    return {
        {"shortest", image(text("AAA"))},
        {"no_repeats", image(noise(3000, 1))},
        {"one_long_run", image(lz::Bytes(5000, 0))},
        {"zeros_inside", image(zeros_inside)},
        {"matches_at_each_kind_of_offset", image(edges)},
        {"text", image(text(std::string("Out of memory\r\nOut of memory\r\nOut of memor\0y", 44)))},
        // Unpacked from the end: the output runs far ahead of the reads, then every byte costs
        // one and more, so that the reads only just stay below the writes.
        {"noise_then_a_run", image(join(noise(3000, 6), lz::Bytes(6000, 0x20)))},
        {"a_run_then_noise", image(join(lz::Bytes(6000, 0x20), noise(3000, 5)))},
        // Repeats at the very start, below bytes that do not repeat: the stream's last parts
        // there would be written over but for the bytes left in place.
        {"repeats_below_noise", image(join(join(text("ABABABAB"), noise(40, 8)), text("ABAB")))},
        {"short_repeats", image(pattern)},
        // A block near the most one segment holds: the stack the stub sets is at its top.
        {"room_beyond", image(noise(700, 9)), 0xFFF0 - 0x100 - 703},
    };
}

lz::Bytes named(const std::string& name) {
    for (const Sample& sample : all())
        if (sample.name == name) return sample.bytes;
    throw std::invalid_argument("no sample " + name);
}

}  // namespace samples
