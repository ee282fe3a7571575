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
// What the stub holds in each word the packer fills in, until it does.
constexpr unsigned placeholder = 0x1234;
// The stub's instructions before its decoder, in a block large enough, besides one for each word
// it moves (stub.S).
constexpr unsigned head_instructions = 21;

struct Image {
    lz::Bytes bytes;        // loaded at 100h
    unsigned paragraphs;    // the block it needs, PSP included
};

// The stub's words that the packer fills in, each named as the stub's symbol that marks it.
struct Words {
    unsigned need_check;        // paragraphs the unpacking and the image need, compared
    unsigned tight_check;       // paragraphs of the file and top_frames bytes beyond it
    unsigned grow_to;           // paragraphs asked of DOS when the block is short
    unsigned stack_top;         // SP while unpacking: the top of the block made to hold it all
    unsigned move_source_last;  // the last word of packed image and decoder, as loaded
    unsigned move_target_last;  // and where it goes
    unsigned move_count;        // how many words move
    unsigned stream;            // the packed image, moved
    unsigned decoder;           // the decoder, moved
};

struct Field {
    const char* name;
    unsigned Words::*word;
};
constexpr Field fields[] = {
    {"stub_need_check", &Words::need_check},
    {"stub_tight_check", &Words::tight_check},
    {"stub_grow_to", &Words::grow_to},
    {"stub_stack_top", &Words::stack_top},
    {"stub_move_source_last", &Words::move_source_last},
    {"stub_move_target_last", &Words::move_target_last},
    {"stub_move_count", &Words::move_count},
    {"stub_stream", &Words::stream},
    {"stub_decoder", &Words::decoder},
};

struct Placement {
    unsigned head, stream, decoder, file;   // sizes in bytes
    unsigned moved;                         // stream and decoder, to a whole number of words
    unsigned stream_at, decoder_at;         // addresses while unpacking
    unsigned need, tight;                   // paragraphs
    size_t instructions;                    // from the stub's first to the image's entry
    double weight;                          // what the packer weighed an instruction at
};

// The stub as linked at 100h: its head, its decoder, and where in the head each word lies.
struct Stub {
    // LINKED: the stub's file; MAP: its linker map, which names the symbols of fields, where the
    // decoder begins (stub_decoder_begin) and where the file ends (stub_file_end). Throws
    // std::runtime_error when they do not make a stub.
    static Stub parse(const lz::Bytes& linked, const std::string& map);
    lz::Bytes head, decoder;
    Words at;   // offsets in the head
};

// The value of the symbol NAME in a GNU ld map. Throws std::runtime_error when it is not there.
unsigned map_symbol(const std::string& map, const std::string& name);

// Where a stream of STREAM_SIZE bytes goes that needs GAP bytes between the start of the output
// and its own (lz::in_place_gap). Throws std::runtime_error when it does not fit in one segment.
Placement place(const Stub& stub, size_t stream_size, size_t gap, const Image& image);

// What the stub's words hold for the file laid out as P.
Words words(const Placement& p);

// The file laid out as P: head, stream, decoder, zeros, the stub's words filled in.
lz::Bytes lay_out(const Stub& stub, const lz::Bytes& stream, const Placement& p);

// The whole file for IMAGE: what DOS loads at 100h, the stream packed with the least instruction
// weight that unpacks it within MOST_INSTRUCTIONS. Throws std::runtime_error when it cannot be
// laid out or unpacked within them.
lz::Bytes build(const Stub& stub, const Image& image, size_t most_instructions, Placement* placed = nullptr);

}  // namespace layout
