// Joining texts.
#include "system/text.h"

#include "system/trap.h"

__attribute__((noinline)) void append_bytes(char* bytes, uint16_t capacity, uint16_t& length, const char* from,
                                            uint16_t count) {
    if (count > capacity - length) trap::fail_step(Failure::illegal_function_call);
    for (uint16_t i = 0; i < count; ++i) bytes[length + i] = from[i];
    length = static_cast<uint16_t>(length + count);
}
