// Texts in fixed buffers, and spans of them.
#pragma once
#include <stdint.h>

// Bytes of another text: the source directory and the output name are spans of the command tail.
struct Span {
    const char* bytes;
    uint16_t length;
};

template <uint16_t Capacity>
struct Text {
    uint16_t length;
    char bytes[Capacity];

    bool empty() const { return length == 0; }
    Span span() const { return {bytes, length}; }
};

// Appends count bytes, failing with "Illegal function call" when they do not fit.
void append_bytes(char* bytes, uint16_t capacity, uint16_t& length, const char* from, uint16_t count);

template <uint16_t Capacity>
void append(Text<Capacity>& to, Span from) {
    append_bytes(to.bytes, Capacity, to.length, from.bytes, from.length);
}

// A command text for the interpreter: at most 124 bytes.
using CommandText = Text<124>;
