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

lz::Bytes text(const std::string& s) { return lz::Bytes(s.begin(), s.end()); }

}  // namespace

std::vector<Sample> all() {
    // Copies at the largest and the least offset of each of the format's offset kinds, and one
    // beyond the largest of all.
    lz::Bytes edges = noise(20000, 7);
    unsigned at = 16100;
    for (unsigned offset : {32u, 33u, 512u, 513u, 8704u, 8705u, 16000u}) {
        std::copy(edges.begin() + at - offset, edges.begin() + at - offset + 30, edges.begin() + at);
        at += 50;
    }
    lz::Bytes zeros_inside = noise(2000, 3);
    zeros_inside.insert(zeros_inside.begin() + 1000, 700, 0);  // a run of zero fill inside
    lz::Bytes pattern;
    for (unsigned k = 0; k < 9000; ++k) pattern.push_back(uint8_t("\x90\xCD\x21"[k % 3] + k / 3000));
    return {
        {"empty", {}},
        {"one_byte", {0x41}},
        {"no_repeats", noise(3000, 1)},
        {"one_long_run", lz::Bytes(5000, 0)},
        {"zeros_inside", zeros_inside},
        {"matches_at_each_kind_of_offset", edges},
        {"text", text(std::string("Out of memory\r\nOut of memory\r\nOut of memor\0y", 44))},
        // The output runs far ahead of the reads, then every byte costs one: the largest gap.
        {"a_run_then_noise", join(lz::Bytes(6000, 0x20), noise(3000, 5))},
        {"noise_then_a_run", join(noise(3000, 6), lz::Bytes(6000, 0x20))},
        {"short_repeats", pattern},
        // A block near the most one segment holds: the stack the stub sets is at its top.
        {"room_beyond", noise(700, 9), 0xFFF0 - 0x100 - 700},
    };
}

lz::Bytes named(const std::string& name) {
    for (const Sample& sample : all())
        if (sample.name == name) return sample.bytes;
    throw std::invalid_argument("no sample " + name);
}

}  // namespace samples
