// The packed form of the program's image, and its definition as a decoder.
//
// The image is unpacked from its last byte down to its first, and the stream is read in the same
// direction: "next" and "before" below are in that order. A stream is a row of literal runs and
// matches; a match copies bytes from as far up in the output as its offset says, one by one, so
// it may overlap its own output.
//
// Bits come from bit bytes, the high bit first: a bit byte is taken from the stream when the one
// before it is used up, and whole bytes (literals, an offset's low byte) are taken as they are
// needed, between bit bytes. The stream's first byte is a bit byte taken before anything else,
// whole: its bits, then a 1, then zeros (0 to 7 bits); every later bit byte gives 8.
//
//   gamma:            v = 1; while bit() == 1: v = 2v + bit()
//   at the start:     a literal run, with no bit before it
//   after a match:    bit 0: a literal run; 1: a match at a new offset
//   after a literal run:  bit 0: a match at a new offset; 1: at the last offset
//   literal run:      n = gamma, then n bytes
//   new offset:       h = gamma (at most 255), then a byte b: offset = (h - 1) * 256 + b + 1;
//                     then length = gamma + 1
//   last offset:      length = gamma + 1, at the offset of the match before
//
// The packed bytes are laid where the output goes, their first byte at its first: the output's
// first bytes as they are, then the stream. After a literal run, the stream ends where the next
// byte to read is the next byte to write: the bytes below are already in place. Nothing else:
// no header, no count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lz {

using Bytes = std::vector<uint8_t>;

constexpr unsigned max_offset = 65280;

// DATA packed in this form, the cheapest for WEIGHT (an optimal parse over the last offset too)
// that unpacks in place (in_place_overrun); the same bytes every time. WEIGHT is what an
// instruction of the stub's decoder weighs against a bit of the stream when the packer chooses
// between two ways of writing the same bytes: 0 packs to the fewest bits, more trades bits for
// fewer instructions (layout::build chooses it). Throws std::invalid_argument on no data: the
// stream begins with a literal run.
Bytes pack(const Bytes& data, double weight);

// DATA packed as pack does it with at least IN_PLACE of its first bytes left in place, whether or
// not it then unpacks in place (7 bits in the first byte): what pack tries until it does.
Bytes pack_leaving(const Bytes& data, double weight, size_t in_place);

// The SIZE bytes that PACKED unpacks to. Throws std::runtime_error on bytes not of the form.
Bytes unpack(const Bytes& packed, size_t size);

// For PACKED unpacking SIZE bytes: how many bytes at the start of the output must be left in
// place for no write to land on a stream byte not yet read; 0 where it unpacks in place as it is.
size_t in_place_overrun(const Bytes& packed, size_t size);

// How many of the first bytes PACKED, unpacking SIZE bytes, leaves where they are.
size_t left_in_place(const Bytes& packed, size_t size);

// How many instructions the stub's decoder runs for PACKED unpacking SIZE bytes, each element of
// a repeated string instruction counted as one.
size_t decoder_instructions(const Bytes& packed, size_t size);

}  // namespace lz
