// The generator's seeding, step and draw.
#include "picker/random.h"

#include "system/sections.h"

namespace random_generator {

uint32_t state = 0x050000;

BEFORE_FIRST_COMMAND uint32_t seconds_pattern_high(uint32_t hundredths) {
    if (hundredths == 0) return 0;
    // Long division of hundredths by 100, normalised so the quotient's leading bit is bit 23.
    uint32_t numerator = hundredths, denominator = 100;
    int exponent = 0;
    while (numerator >= denominator * 2) {
        denominator <<= 1;
        ++exponent;
    }
    while (numerator < denominator) {
        numerator <<= 1;
        --exponent;
    }
    uint32_t mantissa = 0;
    for (int bit = 0; bit < 24; ++bit) {
        mantissa <<= 1;
        if (numerator >= denominator) {
            numerator -= denominator;
            mantissa |= 1;
        }
        numerator <<= 1;
    }
    // Round to nearest: numerator is now twice the remainder. For a hundredth of the day there is no
    // tie to break (hundredths * 2^k / 100 with k >= 7 is never an odd multiple of one half) and no
    // carry out of bit 23 (no multiple of 0.01 below 86,400 lies within half a unit of a power of
    // two); a host test tries every hundredth of the day.
    if (numerator > denominator) ++mantissa;
    uint32_t fraction = mantissa & 0x7FFFFF;  // the 23 stored bits
    return static_cast<uint32_t>(exponent + 1023) << 20 | fraction >> 3;
}

BEFORE_FIRST_COMMAND void seed(dos::Time time) {
    uint32_t hundredths =
        ((uint32_t{time.hours} * 60 + time.minutes) * 60 + time.seconds) * 100 + time.hundredths;
    uint32_t high = seconds_pattern_high(hundredths);
    uint32_t w3 = high >> 16, w2 = high & 0xFFFF;
    state = (w3 ^ w2) << 8 | (state & 0xFF);
}

uint32_t next() {
    state = (state * 0xFD43FD + 0xC39EC3) & 0xFFFFFF;
    return state;
}

uint32_t draw(uint32_t count, uint32_t k) { return 1 + static_cast<uint32_t>((uint64_t{count} * k) >> 24); }

}  // namespace random_generator
