// Where the packed file's parts lie, at load and while it unpacks, and the file itself: the stub's
// head, the packed image, the decoder, and zeros to a whole number of paragraphs.
#pragma once

#include <cstdint>
#include <string>

#include "pack/lz.h"

namespace layout {

// Bytes kept below the stack top for the decoder's calls and the interrupts taken meanwhile.
constexpr unsigned stack_room = 256;
// The kernel's start frame and a call's frame, at the top of a block that only just holds the file.
constexpr unsigned top_frames = 64;

struct Image {
    lz::Bytes bytes;        // loaded at 100h
    unsigned paragraphs;    // the block it needs, PSP included
};

struct Placement {
    unsigned head, stream, decoder, file;   // sizes in bytes
    unsigned stream_at, decoder_at;         // addresses while unpacking
    unsigned need, tight;                   // paragraphs
};

// The stub as linked at 100h: its head, its decoder and the table of where its words go.
struct Stub {
    static Stub parse(const lz::Bytes& linked);  // throws std::runtime_error on a bad table
    lz::Bytes head, decoder;
    uint16_t fields[9];
};

Placement place(const Stub& stub, const lz::Bytes& stream, size_t gap, const Image& image);

// The whole file: what DOS loads at 100h. Throws std::runtime_error when it cannot be laid out.
lz::Bytes build(const Stub& stub, const Image& image, Placement* placed = nullptr);

}  // namespace layout
