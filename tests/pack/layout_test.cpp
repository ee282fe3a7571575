// The packed file's layout on a small stub of its own: the stub's words found by name, where the
// packed image, the head and the decoder go, and the file with every word filled in.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

#include "pack/layout.h"

namespace {

constexpr unsigned origin = 0x100, entry = layout::entry_size;
constexpr unsigned head_size = 64, text_at = 56;

unsigned word_at(const lz::Bytes& bytes, size_t at) { return bytes[at] | bytes[at + 1] << 8; }

// A stub: an entry jump, HEAD_SIZE bytes of head with a placeholder for each other field every
// four bytes from its offset 2 and a text at TEXT_AT, then DECODER_SIZE bytes of decoder; and its
// map. A test changes the map's symbols or the bytes before it parses them.
struct FakeStub {
    lz::Bytes linked{layout::near_jump, 0x34, 0x12};
    std::map<std::string, unsigned> symbols;

    explicit FakeStub(unsigned decoder_size = 12) {
        for (unsigned k = 0; k < head_size + decoder_size; ++k) linked.push_back(uint8_t(0xA0 + k));
        unsigned at = entry + 2;
        for (const layout::Field& field : layout::fields) {
            if (std::string(field.name) == "stub_entry_jump") {
                symbols[field.name] = origin + 1;
                continue;
            }
            linked[at] = 0x34;
            linked[at + 1] = 0x12;
            symbols[field.name] = origin + at;
            at += 4;
        }
        symbols["stub_head_begin"] = origin + entry;
        symbols["stub_text_begin"] = origin + entry + text_at;
        symbols["stub_decoder_begin"] = origin + entry + head_size;
        symbols["stub_file_end"] = origin + entry + head_size + decoder_size;
    }
    std::string map() const {
        std::string text = "\nLinker script and memory map\n\n";
        char line[80];
        for (const auto& [name, value] : symbols) {
            bool assigned = name == "stub_file_end";
            std::snprintf(line, sizeof line, "                0x%08x                %s%s\n", value,
                          name.c_str(), assigned ? " = ." : "");
            text += line;
        }
        return text;
    }
    layout::Stub parse() const { return layout::Stub::parse(linked, map()); }
};

// An image of SIZE bytes beginning with a near jump, in a block with ROOM bytes beyond it.
layout::Image image_of(size_t size, unsigned room = 0) {
    lz::Bytes bytes(size, 0x41);
    for (size_t k = 0; k < size; k += 7) bytes[k] = uint8_t(k);
    bytes[0] = layout::near_jump;
    if (size > 2) bytes[1] = 0x5A, bytes[2] = 0x01;
    return {bytes, unsigned(origin + size + room + 15) >> 4};
}

TEST(Layout, ParseFindsEachWordByItsName) {
    FakeStub fake;
    std::swap(fake.symbols["stub_need_check"], fake.symbols["stub_text"]);  // order is free
    layout::Stub stub = fake.parse();
    EXPECT_EQ(stub.entry, lz::Bytes(fake.linked.begin(), fake.linked.begin() + entry));
    EXPECT_EQ(stub.head, lz::Bytes(fake.linked.begin() + entry, fake.linked.begin() + entry + head_size));
    EXPECT_EQ(stub.decoder, lz::Bytes(fake.linked.begin() + entry + head_size, fake.linked.end()));
    EXPECT_EQ(stub.text, text_at);
    for (const layout::Field& field : layout::fields)
        EXPECT_EQ(stub.at.*field.word, fake.symbols[field.name] - origin) << field.name;
}

TEST(Layout, ParseRefusesWhatIsNoStub) {
    // (what is changed, what the refusal says)
    const std::map<std::string, std::pair<void (*)(FakeStub&), std::string>> cases = {
        {"a longer file", {[](FakeStub& f) { f.linked.push_back(0); }, "not as long as its map"}},
        {"no jump first", {[](FakeStub& f) { f.linked[0] = 0xEB; }, "does not begin with a near jump"}},
        {"the head not behind the jump",
         {[](FakeStub& f) { f.symbols["stub_head_begin"] = origin + 2; }, "does not begin with a near jump"}},
        {"a word missing", {[](FakeStub& f) { f.symbols.erase("stub_move_count"); },
                            "no stub_move_count in the map"}},
        {"a word filled in", {[](FakeStub& f) { f.linked[f.symbols["stub_stream_last"] - origin] = 0; },
                              "stub_stream_last is not a placeholder"}},
        {"a word in the decoder",
         {[](FakeStub& f) { f.symbols["stub_tight_check"] = origin + entry + head_size; },
          "stub_tight_check is not a placeholder in the stub's entry or head"}},
        {"a word across the decoder's start",
         {[](FakeStub& f) { f.symbols["stub_grow_to"] = origin + entry + head_size - 1; },
          "stub_grow_to is not a placeholder"}},
        {"a word below the file", {[](FakeStub& f) { f.symbols["stub_stack_top"] = origin - 2; },
                                   "stub_stack_top lies outside its part"}},
        {"the decoder past the end",
         {[](FakeStub& f) { f.symbols["stub_decoder_begin"] = f.symbols["stub_file_end"] + 1; },
          "stub_decoder_begin lies outside its part"}},
        {"the text in the decoder",
         {[](FakeStub& f) { f.symbols["stub_text_begin"] = f.symbols["stub_decoder_begin"] + 1; },
          "stub_text_begin lies outside its part"}},
    };
    for (const auto& [name, change] : cases) {
        FakeStub fake;
        change.first(fake);
        try {
            fake.parse();
            ADD_FAILURE() << name << ": parsed";
        } catch (const std::runtime_error& refusal) {
            EXPECT_NE(std::string(refusal.what()).find(change.second), std::string::npos)
                << name << ": " << refusal.what();
        }
    }
}

TEST(Layout, PlacesTheHeadBehindThePackedImageAndTheDecoderBehindBoth) {
    layout::Stub stub = FakeStub().parse();
    struct Case {
        const char* name;
        size_t packed, image;
        unsigned room;
        unsigned decoder_at, file, need, tight;
    };
    // The file: jump + packed + head + at least top_frames (more than the decoder's 12), in whole
    // paragraphs. The decoder: behind the image or the head, whichever ends higher. Need: the
    // image's block, or the decoder's end and stack_room, whichever is more. Tight: the file and
    // top_frames beyond it.
    const Case cases[] = {
        {"the image beyond the head", 1000, 1200, 0, origin + 1200, 1136, 0x6C, 0x5B},
        {"the head beyond the image", 1000, 1050, 0, origin + entry + 1000 + head_size, 1136, 0x64, 0x5B},
        {"the image's block larger", 1000, 1200, 40000, origin + 1200, 1136, 0xA1F, 0x5B},
        {"a tiny image", 3, 6, 0, origin + entry + 3 + head_size, 144, 0x26, 0x1D},
        {"a paragraph's end", 13, 16, 0, origin + entry + 13 + head_size, 144, 0x26, 0x1D},
        {"a byte past it", 14, 16, 0, origin + entry + 14 + head_size, 160, 0x26, 0x1E},
    };
    for (const Case& c : cases) {
        layout::Placement p = layout::place(stub, c.packed, image_of(c.image, c.room));
        EXPECT_EQ(p.head_at, origin + entry + c.packed) << c.name;
        EXPECT_EQ(p.decoder_at, c.decoder_at) << c.name;
        EXPECT_EQ(p.file, c.file) << c.name;
        EXPECT_EQ(p.need, c.need) << c.name;
        EXPECT_EQ(p.tight, c.tight) << c.name;
    }
}

TEST(Layout, RefusesWhatOneSegmentCannotHold) {
    layout::Stub stub = FakeStub().parse();
    layout::Image big{image_of(60000).bytes, 0xFF0};
    EXPECT_EQ(layout::place(stub, 1000, big).need, 0xFF0u);
    // The decoder behind the head, and stack_room, up to FFF0h, and a byte past it.
    const size_t most = 0xFFF0 - origin - entry - head_size - 12 - layout::stack_room;
    EXPECT_EQ(layout::place(stub, most, big).need, 0xFFFu);
    EXPECT_THROW(layout::place(stub, most + 1, big), std::runtime_error);
    // A block larger than a segment.
    EXPECT_THROW(layout::place(stub, 1000, {big.bytes, 0x1000}), std::runtime_error);
}

TEST(Layout, WordsJumpToTheHeadMoveTheDecoderUpAndEnterIt) {
    layout::Image image = image_of(1200);
    // (decoder bytes, the words moved: an odd count rounded up; packed bytes, the head's end
    // above the image's or below it)
    for (auto [decoder, words] : {std::pair{12u, 6u}, std::pair{13u, 7u}})
        for (size_t packed : {1000u, 1190u}) {
            layout::Stub stub = FakeStub(decoder).parse();
            layout::Placement p = layout::place(stub, packed, image);
            layout::Words w = layout::words(stub, p, image);
            std::string name = std::to_string(decoder) + " " + std::to_string(packed);
            EXPECT_EQ(origin + entry + w.entry_jump, p.head_at) << name;
            EXPECT_EQ(w.need_check, p.need);
            EXPECT_EQ(w.grow_to, p.need);
            EXPECT_EQ(w.tight_check, p.tight);
            EXPECT_EQ(w.stack_top, p.need * 16);
            EXPECT_EQ(w.image_word, 0x015Au);
            // One copy of whole words, last word first, up: from just behind the head as loaded
            // to behind the image; the stack top lies above the last word moved.
            EXPECT_EQ(w.move_count, words) << name;
            EXPECT_EQ(w.move_source_last + 2 - 2 * w.move_count, p.head_at + head_size) << name;
            EXPECT_EQ(w.move_target_last + 2 - 2 * w.move_count, p.decoder_at) << name;
            EXPECT_GE(w.move_target_last, w.move_source_last) << name;
            EXPECT_GE(p.decoder_at, origin + image.bytes.size()) << name;
            EXPECT_GE(p.need * 16, w.move_target_last + 2 + layout::stack_room) << name;
            EXPECT_GE(origin + p.file, w.move_source_last + 2) << "a word moved from beyond the file";
            EXPECT_EQ(w.stream_last, origin + entry + packed - 1) << name;
            EXPECT_EQ(w.image_last, origin + 1200 - 1);
            // The jump to the decoder counts from the end of its word, as the head is loaded.
            unsigned jump_end = origin + layout::place_of(stub.at.decoder_jump, p) + 2;
            EXPECT_EQ((jump_end + w.decoder_jump) & 0xFFFF, p.decoder_at) << name;
            EXPECT_EQ(w.text, p.head_at + text_at) << name;
        }
}

TEST(Layout, BuildsJumpPackedHeadDecoderAndFillsEachWord) {
    FakeStub fake;
    layout::Stub stub = fake.parse();
    layout::Image image = image_of(3000);
    lz::Bytes data(image.bytes.begin() + entry, image.bytes.end());
    layout::Placement p;
    lz::Bytes file = layout::build(stub, image, 1'000'000, &p);
    lz::Bytes packed = lz::pack(data, 0);
    ASSERT_EQ(file.size(), p.file);
    ASSERT_EQ(p.packed, packed.size());
    EXPECT_EQ(lz::Bytes(file.begin() + entry, file.begin() + entry + p.packed), packed);
    // The rest as the stub is linked, but for its words; zeros behind it.
    layout::Words w = layout::words(stub, p, image);
    lz::Bytes expected = fake.linked;
    expected.insert(expected.begin() + entry, packed.begin(), packed.end());
    expected.resize(p.file, 0);
    for (const layout::Field& field : layout::fields) {
        unsigned at = layout::place_of(stub.at.*field.word, p);
        EXPECT_EQ(word_at(file, at), w.*field.word) << field.name;
        expected[at] = uint8_t(w.*field.word);
        expected[at + 1] = uint8_t(w.*field.word >> 8);
    }
    EXPECT_EQ(file, expected);
    EXPECT_EQ(p.instructions, layout::head_instructions + p.moved / 2 + lz::decoder_instructions(packed, data.size()));
    // An image that does not begin with a jump the entry can take the place of.
    layout::Image no_jump = image;
    no_jump.bytes[0] = 0xEB;
    EXPECT_THROW(layout::build(stub, no_jump, 1'000'000), std::invalid_argument);
    EXPECT_THROW(layout::build(stub, image_of(3), 1'000'000), std::invalid_argument);
}

TEST(Layout, PacksAsTightlyAsUnpacksInTime) {
    layout::Stub stub = FakeStub().parse();
    // Words of a few kinds in a random order: matches of many lengths at many offsets.
    const std::string words[] = {"mov ", "ax,", "bx,", "[si]", "cmp ", "jne ", "call ", "ret\n"};
    lz::Bytes data;
    for (uint32_t seed = 7; data.size() < 3000;) {
        seed = seed * 1103515245 + 12345;
        const std::string& word = words[(seed >> 16) % 8];
        data.insert(data.end(), word.begin(), word.end());
    }
    layout::Image image;
    image.bytes = {layout::near_jump, 0, 0};
    image.bytes.insert(image.bytes.end(), data.begin(), data.end());
    image.paragraphs = unsigned(origin + image.bytes.size() + 15) >> 4;
    layout::Placement tightest, in_time;
    layout::build(stub, image, 1'000'000, &tightest);
    EXPECT_EQ(tightest.weight, 0);
    // A budget the fewest bits miss: a dearer stream that keeps it, and no more than it needs.
    size_t budget = tightest.instructions - 1000;
    layout::build(stub, image, budget, &in_time);
    EXPECT_LE(in_time.instructions, budget);
    EXPECT_GT(in_time.weight, 0);
    EXPECT_GT(in_time.packed, tightest.packed);
    lz::Bytes looser = lz::pack(data, in_time.weight / 2);
    EXPECT_GT(layout::head_instructions + in_time.moved / 2 + lz::decoder_instructions(looser, data.size()), budget)
        << "half the weight would have done";
    // Fewer than the head's own: no stream is quick enough.
    EXPECT_THROW(layout::build(stub, image, layout::head_instructions, &in_time), std::runtime_error);
}

}  // namespace
