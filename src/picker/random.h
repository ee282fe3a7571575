// The random generator: a 24-bit linear congruential generator seeded from the time of day, in
// integer arithmetic only (a 386 may have no coprocessor).
#pragma once
#include <stdint.h>

#include "system/services.h"

namespace random_generator {

extern uint32_t state;  // 24 bits, 050000h at start

// Bits 23 to 8 of the state become W3 XOR W2 of the double that holds the seconds since
// midnight, rounded to single precision.
void seed(dos::Time time);

// The next state k; the fraction it stands for is k / 2^24.
uint32_t next();

// 1 + floor(count * k / 2^24): from 1 to count.
uint32_t draw(uint32_t count, uint32_t k);

// The high 32 bits of the double pattern of hundredths / 100 rounded to single precision.
uint32_t seconds_pattern_high(uint32_t hundredths);

}  // namespace random_generator
