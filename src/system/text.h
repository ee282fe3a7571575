// Texts in fixed buffers, and spans of them.
#pragma once
#include <stdint.h>

// Bytes of another text: the source directory and the output name are spans of the command tail.
struct Span {
    const char* bytes;
    uint16_t length;
};

// Bytes of another text that their owner lends to be changed in place.
struct WritableSpan {
    char* bytes;
    uint16_t length;
};

template <uint16_t Capacity>
struct Text {
    uint16_t length;
    char bytes[Capacity];

    bool empty() const { return length == 0; }
};
