// The packed form of the program's image, and its definition as a decoder.
//
// The stream is read front to back. Bits are taken most significant first from a byte fetched from
// the stream when the previous one is used up; whole bytes (literals, offset low bytes) come from
// the stream as they are needed, between those bit bytes.
//
//   gamma:   v = 1; while bit() == 0: v = 2 * v + bit()
//   token:   bit 0: a literal run of gamma bytes, then a match; bit 1: a match
//   match:   h = gamma; h == 256 ends the stream; else offset = (h - 1) * 256 + byte + 1
//            (at most 32,768), length = gamma + 1; the bytes are copied one by one from offset
//            bytes back, so a match may overlap its own output.
//
// Nothing else: no header, no count. The first token is a literal run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lz {

using Bytes = std::vector<uint8_t>;

constexpr unsigned max_offset = 32768;
constexpr unsigned end_marker = 256;

// The shortest stream of this form for DATA (an optimal parse); the same bytes every time.
Bytes pack(const Bytes& data);

// DATA as the stream gives it back. Throws std::runtime_error on a stream that is not of the form.
Bytes unpack(const Bytes& stream);

// For a stream unpacked in place, its output written from address 0 and the stream laid from
// address GAP up: the least GAP at which no byte is written over a stream byte not yet read.
size_t in_place_gap(const Bytes& stream);

}  // namespace lz
