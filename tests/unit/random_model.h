// The generator read apart from the program, for the tests that go through every hundredth of the
// day or every state: the seconds as the nearest single by the host's floating point, and the step
// with its inverse, to start the generator where a test wants it.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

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

inline uint32_t step(uint32_t s) { return (s * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFF; }

// The state before s: multiplication by the inverse of FD43FDh modulo 2^24.
inline uint32_t step_back(uint32_t s) {
    uint32_t inverse = 0xFD43FD;
    for (int i = 0; i < 5; ++i) inverse *= 2 - 0xFD43FDu * inverse;  // Newton's iteration modulo 2^32
    return ((s - 0xC39EC3u) * inverse) & 0xFFFFFF;
}

}  // namespace model
