// Where the packed file's parts lie, at load and while it unpacks, and the file itself: the stub's
// entry jump, the packed image, the stub's head, its decoder, and zeros to a whole number of
// paragraphs.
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
// The stub's entry jump, which takes the place of the image's own first three bytes: the image
// must begin with a near jump as well.
constexpr unsigned entry_size = 3;
constexpr uint8_t near_jump = 0xE9;
// The stub's instructions before its decoder, in a block large enough, besides one for each word
// it moves (stub.S).
constexpr unsigned head_instructions = 22;

struct Image {
    lz::Bytes bytes;        // loaded at 100h
    unsigned paragraphs;    // the block it needs, PSP included
};

// The stub's words that the packer fills in, each named as the stub's symbol that marks it.
struct Words {
    unsigned entry_jump;        // from the entry to the head, behind the packed image
    unsigned need_check;        // paragraphs the unpacking and the image need, compared
    unsigned tight_check;       // paragraphs of the file and top_frames bytes beyond it
    unsigned grow_to;           // paragraphs asked of DOS when the block is short
    unsigned stack_top;         // SP while unpacking: the top of the block made to hold it all
    unsigned image_word;        // the image's two bytes after its jump
    unsigned move_source_last;  // the decoder's last word, as loaded
    unsigned move_target_last;  // and where it goes
    unsigned move_count;        // how many words move
    unsigned stream_last;       // the packed image's last byte, read first
    unsigned image_last;        // the image's last byte, written first
    unsigned decoder_jump;      // from the head to the decoder, moved
    unsigned text;              // the head's "Out of memory", where the head lies
};

struct Field {
    const char* name;
    unsigned Words::*word;
};
constexpr Field fields[] = {
    {"stub_entry_jump", &Words::entry_jump},
    {"stub_need_check", &Words::need_check},
    {"stub_tight_check", &Words::tight_check},
    {"stub_grow_to", &Words::grow_to},
    {"stub_stack_top", &Words::stack_top},
    {"stub_image_word", &Words::image_word},
    {"stub_move_source_last", &Words::move_source_last},
    {"stub_move_target_last", &Words::move_target_last},
    {"stub_move_count", &Words::move_count},
    {"stub_stream_last", &Words::stream_last},
    {"stub_image_last", &Words::image_last},
    {"stub_decoder_jump", &Words::decoder_jump},
    {"stub_text", &Words::text},
};

struct Placement {
    unsigned packed, head, decoder, file;   // sizes in bytes
    unsigned moved;                         // the decoder, to a whole number of words
    unsigned head_at, decoder_at;           // addresses: the head as loaded, the decoder moved
    unsigned need, tight;                   // paragraphs
    size_t instructions;                    // from the stub's first to the image's entry
    double weight;                          // what the packer weighed an instruction at
};

// The stub as linked at 100h: its entry jump, its head, its decoder, and where in the stub each
// word lies.
struct Stub {
    // LINKED: the stub's file; MAP: its linker map, which names the symbols of fields, where the
    // head and the decoder begin (stub_head_begin, stub_decoder_begin), where the head's text
    // lies (stub_text_begin) and where the file ends (stub_file_end). Throws std::runtime_error
    // when they do not make a stub.
    static Stub parse(const lz::Bytes& linked, const std::string& map);
    lz::Bytes entry, head, decoder;
    Words at;            // offsets in the linked stub: the entry's, or the head's from entry_size
    unsigned text;       // the text's offset in the head
};

// The value of the symbol NAME in a GNU ld map. Throws std::runtime_error when it is not there.
unsigned map_symbol(const std::string& map, const std::string& name);

// Where PACKED_SIZE bytes of lz::pack's for IMAGE's bytes after the jump go, and the stub's parts
// around them. Throws std::runtime_error when they do not fit in one segment.
Placement place(const Stub& stub, size_t packed_size, const Image& image);

// Where the stub's byte at AT lies in the file laid out as P: the entry's as linked, the head's
// behind the packed image.
unsigned place_of(unsigned at, const Placement& p);

// What the stub's words hold for the file laid out as P, for IMAGE.
Words words(const Stub& stub, const Placement& p, const Image& image);

// The file laid out as P: the entry jump, the packed image, the head, the decoder, zeros, the
// stub's words filled in.
lz::Bytes lay_out(const Stub& stub, const lz::Bytes& packed, const Placement& p, const Image& image);

// The whole file for IMAGE: what DOS loads at 100h, the image packed with the least instruction
// weight that unpacks it within MOST_INSTRUCTIONS. Throws std::runtime_error when it cannot be
// laid out or unpacked within them, std::invalid_argument when the image does not begin with a
// near jump and a byte more.
lz::Bytes build(const Stub& stub, const Image& image, size_t most_instructions, Placement* placed = nullptr);

}  // namespace layout
