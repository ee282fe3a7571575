// The random draw worked out the long way, with the host's floating point: the seed from the time
// of day as the nearest single-precision value, the generator step and the draw.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "system/services.h"

namespace model {

inline uint32_t float_bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// hundredths / 100 rounded to the nearest single (ties to even), by exact comparison of distances:
// each candidate times 100 has at most 31 significant bits, so the long double arithmetic is exact.
inline float nearest_single(uint32_t hundredths) {
    float guess = static_cast<float>(hundredths / 100.0);
    float best = guess;
    long double best_distance = std::fabs(static_cast<long double>(guess) * 100 - hundredths);
    for (float c : {std::nextafter(guess, -1.0f), std::nextafter(guess, 1e9f)}) {
        long double d = std::fabs(static_cast<long double>(c) * 100 - hundredths);
        if (d < best_distance || (d == best_distance && (float_bits(c) & 1) == 0)) {
            best = c;
            best_distance = d;
        }
    }
    return best;
}

// The high 32 bits of the double that holds the single.
inline uint32_t double_high(float f) {
    double d = f;
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return static_cast<uint32_t>(b >> 32);
}

inline uint32_t hundredths_of(dos::Time t) {
    return ((uint32_t{t.hours} * 60 + t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
}

inline uint32_t seeded(uint32_t state, dos::Time t) {
    uint32_t high = double_high(nearest_single(hundredths_of(t)));
    return ((high >> 16) ^ (high & 0xFFFF)) << 8 | (state & 0xFF);
}

inline uint32_t step(uint32_t s) { return (s * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFF; }

// The state before s: multiplication by the inverse of FD43FDh modulo 2^24.
inline uint32_t step_back(uint32_t s) {
    uint32_t inverse = 0xFD43FD;
    for (int i = 0; i < 5; ++i) inverse *= 2 - 0xFD43FDu * inverse;  // Newton's iteration modulo 2^32
    return ((s - 0xC39EC3u) * inverse) & 0xFFFFFF;
}

inline uint32_t draw(uint32_t count, uint32_t k) {
    return 1 + static_cast<uint32_t>(static_cast<double>(count) * (k / 16777216.0));
}

// The line a run picks from a listing of names lines, seeded at time t.
inline uint32_t picked_line(dos::Time t, uint32_t names) {
    uint32_t count = names + 1, s = seeded(0x050000, t), line;
    do {
        s = step(s);
        line = draw(count, s);
    } while (line == count);
    return line;
}

}  // namespace model
