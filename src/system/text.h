// Texts in fixed buffers. A line read from the listing keeps counting past its buffer, so that a
// join fails exactly as it would with the whole line: "Illegal function call" past the buffer.
#pragma once
#include <stdint.h>

template <uint16_t Capacity>
struct Text {
    uint16_t length;
    char bytes[Capacity];

    bool empty() const { return length == 0; }
    // Bytes kept: all of them while the text fits its buffer.
    uint16_t kept() const { return length < Capacity ? length : Capacity; }
};

// Appends count bytes, failing with "Illegal function call" when they do not fit.
void append_bytes(char* bytes, uint16_t capacity, uint16_t& length, const char* from, uint16_t count);

template <uint16_t Capacity>
void append(Text<Capacity>& to, const char* from, uint16_t count) {
    append_bytes(to.bytes, Capacity, to.length, from, count);
}

// A line longer than its buffer never fits a command text, so only whole texts are copied.
template <uint16_t Capacity, uint16_t Other>
void append(Text<Capacity>& to, const Text<Other>& from) {
    static_assert(Other >= Capacity || Other == 126, "a source must keep every byte that can fit");
    append_bytes(to.bytes, Capacity, to.length, from.bytes, from.length);
}

// A command text for the interpreter: at most 124 bytes.
using CommandText = Text<124>;
