// The packed form of the program's image, and its definition as a decoder.
//
// The stream is a row of sequences, read front to back: some literal bytes, then a match that
// copies bytes from earlier output. Each sequence begins with a token byte
//
//   bit 7-6  LL    literals: 0 to 2, or 3 for 3 + ext
//   bit 5-4  XY    where the match's offset comes from (below)
//   bit 3-1  MMM   match length: MMM + 1 (2 to 8), or 0 for 9 + ext
//   bit 0    Z     a bit of the offset, or for XY = 11 which kind it is
//
// then ext for the literals, the literals, the offset's nibbles and bytes, and ext for the length.
// Nibbles come in bytes of their own, the low half first: a byte is read where a nibble is needed
// and none is left over.
//
//   ext:     a nibble n < 15; or 15 + a byte b < 255; or, after 15 and 255, a 16-bit word
//   XY = 00  offset 1 to 32:     a nibble n;            offset = 2n + Z + 1
//   XY = 01  offset 1 to 512:    a byte s;              offset = (2 - Z) * 256 - s
//   XY = 10  offset 513 to 8704: a nibble n, a byte s;  offset = (2n + Z + 3) * 256 - s
//   XY = 11, Z = 1: the offset of the last match
//   XY = 11, Z = 0: the end of the stream, after the token's literals
//
// A match copies its bytes one by one from offset bytes back, so it may overlap its output.
// Nothing else: no header, no count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lz {

using Bytes = std::vector<uint8_t>;

constexpr unsigned max_offset = 8704;

// A stream of this form for DATA, the cheapest for WEIGHT (an optimal parse over the last offset
// too); the same bytes every time. WEIGHT is what an instruction of the stub's decoder weighs
// against a bit of the stream when the packer chooses between two ways of writing the same bytes:
// 0 packs to the fewest bits, more trades bits for fewer instructions (layout::build chooses it).
Bytes pack(const Bytes& data, double weight);

// DATA as the stream gives it back. Throws std::runtime_error on a stream that is not of the form.
Bytes unpack(const Bytes& stream);

// For a stream unpacked in place, its output written from address 0 and the stream laid from
// address GAP up: the least GAP at which no byte is written over a stream byte not yet read.
size_t in_place_gap(const Bytes& stream);

// How many instructions the stub's decoder runs for STREAM, each element of a repeated string
// instruction counted as one.
size_t decoder_instructions(const Bytes& stream);

}  // namespace lz
