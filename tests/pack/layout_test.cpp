// The packed file's layout on a small stub of its own: the stub's words found by name, where the
// stream and decoder go, and the file with every word filled in.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

#include "pack/layout.h"

namespace {

constexpr unsigned origin = 0x100;
constexpr unsigned head_size = 40, decoder_size = 12;

unsigned word_at(const lz::Bytes& bytes, size_t at) { return bytes[at] | bytes[at + 1] << 8; }

// A stub of HEAD_SIZE bytes of head and DECODER_SIZE of decoder, a placeholder for each field
// every four bytes from offset 2, and its map; EDIT changes the map's symbols first.
struct FakeStub {
    lz::Bytes linked;
    std::map<std::string, unsigned> symbols;

    FakeStub() {
        for (unsigned k = 0; k < head_size + decoder_size; ++k) linked.push_back(uint8_t(0xA0 + k));
        unsigned at = 2;
        for (const layout::Field& field : layout::fields) {
            linked[at] = 0x34;
            linked[at + 1] = 0x12;
            symbols[field.name] = origin + at;
            at += 4;
        }
        symbols["stub_decoder_begin"] = origin + head_size;
        symbols["stub_file_end"] = origin + head_size + decoder_size;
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

TEST(Layout, ParseFindsEachWordByItsName) {
    FakeStub fake;
    std::swap(fake.symbols["stub_need_check"], fake.symbols["stub_decoder"]);  // order is free
    layout::Stub stub = fake.parse();
    EXPECT_EQ(stub.head, lz::Bytes(fake.linked.begin(), fake.linked.begin() + head_size));
    EXPECT_EQ(stub.decoder, lz::Bytes(fake.linked.begin() + head_size, fake.linked.end()));
    for (const layout::Field& field : layout::fields)
        EXPECT_EQ(stub.at.*field.word, fake.symbols[field.name] - origin) << field.name;
}

TEST(Layout, ParseRefusesWhatIsNoStub) {
    // (what is changed, what the refusal says)
    const std::map<std::string, std::pair<void (*)(FakeStub&), std::string>> cases = {
        {"a longer file", {[](FakeStub& f) { f.linked.push_back(0); }, "not as long as its map"}},
        {"a word missing", {[](FakeStub& f) { f.symbols.erase("stub_move_count"); },
                            "no stub_move_count in the map"}},
        {"a word filled in", {[](FakeStub& f) { f.linked[f.symbols["stub_stream"] - origin] = 0; },
                              "stub_stream is not a placeholder"}},
        {"a word in the decoder", {[](FakeStub& f) { f.symbols["stub_tight_check"] = origin + head_size; },
                                   "stub_tight_check is not a placeholder in the stub's head"}},
        {"a word across the decoder's start",
         {[](FakeStub& f) { f.symbols["stub_grow_to"] = origin + head_size - 1; },
          "stub_grow_to is not a placeholder in the stub's head"}},
        {"a word below the file", {[](FakeStub& f) { f.symbols["stub_stack_top"] = origin - 2; },
                                   "stub_stack_top lies outside its file"}},
        {"the decoder past the end",
         {[](FakeStub& f) { f.symbols["stub_decoder_begin"] = origin + head_size + decoder_size + 1; },
          "stub_decoder_begin lies outside its file"}},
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

TEST(Layout, PlacesTheStreamAtItsGapAndTheDecoderBehindIt) {
    layout::Stub stub = FakeStub().parse();
    struct Case {
        const char* name;
        size_t stream, gap, image, room;
        unsigned stream_at, file, need, tight;
    };
    // The file: head + stream + decoder, at least top_frames after the head, in whole paragraphs.
    // Need: the image's block, or the decoder's end and stack_room, whichever is more. Tight: the
    // file and top_frames beyond it.
    const Case cases[] = {
        {"gap below the head", 1000, 10, 1000, 0, origin + head_size, 1056, 0x62, 0x56},
        {"gap above the head", 1000, 300, 1200, 0, origin + 300, 1056, 0x72, 0x56},
        {"image's block larger", 1000, 300, 1200, 40000, origin + 300, 1056, 0xA1F, 0x56},
        {"a tiny stream", 3, 10, 1, 0, origin + head_size, 112, 0x24, 0x1B},
        {"a paragraph's end", 76, 10, 1, 0, origin + head_size, 128, 0x28, 0x1C},
        {"a byte past it", 77, 10, 1, 0, origin + head_size, 144, 0x29, 0x1D},
    };
    for (const Case& c : cases) {
        layout::Image image{lz::Bytes(c.image, 0), unsigned(origin + c.image + c.room + 15) >> 4};
        layout::Placement p = layout::place(stub, c.stream, c.gap, image);
        EXPECT_EQ(p.stream_at, c.stream_at) << c.name;
        EXPECT_EQ(p.decoder_at, c.stream_at + c.stream) << c.name;
        EXPECT_EQ(p.file, c.file) << c.name;
        EXPECT_EQ(p.need, c.need) << c.name;
        EXPECT_EQ(p.tight, c.tight) << c.name;
    }
}

TEST(Layout, RefusesWhatOneSegmentCannotHold) {
    layout::Stub stub = FakeStub().parse();
    layout::Image big{lz::Bytes(60000, 0), 0xFF0};
    EXPECT_NO_THROW(layout::place(stub, 60000, 0, big));
    // Decoder and stack_room up to FFF0h, and a byte past it.
    const size_t most = 0xFFF0 - origin - head_size - decoder_size - layout::stack_room;
    EXPECT_EQ(layout::place(stub, most, 0, big).need, 0xFFFu);
    EXPECT_THROW(layout::place(stub, most + 1, 0, big), std::runtime_error);
    // A block larger than a segment.
    EXPECT_THROW(layout::place(stub, 60000, 0, {big.bytes, 0x1000}), std::runtime_error);
    // A stream so low that the image would run into the decoder.
    EXPECT_THROW(layout::place(stub, 100, 0, big), std::runtime_error);
}

TEST(Layout, WordsMoveStreamAndDecoderUpAndEnterTheDecoder) {
    layout::Stub stub = FakeStub().parse();
    layout::Image image{lz::Bytes(1200, 0), 0x70};
    // (stream bytes, the words moved: stream and decoder, an odd count rounded up)
    for (auto [stream, words] : {std::pair{1000u, 506u}, std::pair{999u, 506u}}) {
        layout::Placement p = layout::place(stub, stream, 300, image);
        layout::Words w = layout::words(p);
        EXPECT_EQ(w.need_check, p.need);
        EXPECT_EQ(w.grow_to, p.need);
        EXPECT_EQ(w.tight_check, p.tight);
        EXPECT_EQ(w.stack_top, p.need * 16);
        // One copy of whole words, last word first: from just behind the head as loaded to the
        // stream's place; the word the stack top lies above is the last moved.
        EXPECT_EQ(w.move_count, words) << stream;
        EXPECT_EQ(w.move_source_last + 2 - 2 * w.move_count, origin + head_size);
        EXPECT_EQ(w.move_target_last + 2 - 2 * w.move_count, p.stream_at);
        EXPECT_GE(p.need * 16, w.move_target_last + 2 + layout::stack_room);
        EXPECT_GE(p.file, head_size + 2 * words) << "a word moved from beyond the file";
        EXPECT_EQ(w.stream, p.stream_at);
        EXPECT_EQ(w.decoder, p.stream_at + stream);
    }
}

TEST(Layout, BuildsHeadStreamDecoderAndFillsEachWord) {
    FakeStub fake;
    layout::Stub stub = fake.parse();
    lz::Bytes data(3000, 0x41);
    for (size_t k = 0; k < data.size(); k += 7) data[k] = uint8_t(k);
    layout::Image image{data, unsigned(origin + data.size() + 15) >> 4};
    layout::Placement p;
    lz::Bytes file = layout::build(stub, image, 1'000'000, &p);
    lz::Bytes stream = lz::pack(data, 0);
    ASSERT_EQ(file.size(), p.file);
    EXPECT_EQ(p.stream, stream.size());
    EXPECT_EQ(lz::Bytes(file.begin() + head_size, file.begin() + head_size + p.stream), stream);
    EXPECT_EQ(lz::Bytes(file.begin() + head_size + p.stream, file.begin() + head_size + p.stream + decoder_size),
              stub.decoder);
    EXPECT_EQ(lz::Bytes(file.begin() + head_size + p.stream + decoder_size, file.end()),
              lz::Bytes(p.file - head_size - p.stream - decoder_size, 0));
    layout::Words w = layout::words(p);
    lz::Bytes head = fake.linked;
    for (const layout::Field& field : layout::fields) {
        unsigned at = stub.at.*field.word;
        EXPECT_EQ(word_at(file, at), w.*field.word) << field.name;
        head[at] = file[at];
        head[at + 1] = file[at + 1];
    }
    EXPECT_EQ(lz::Bytes(file.begin(), file.begin() + head_size), lz::Bytes(head.begin(), head.begin() + head_size))
        << "bytes of the head other than its words";
    EXPECT_EQ(p.stream_at, origin + std::max<size_t>(head_size, lz::in_place_gap(stream)));
    EXPECT_EQ(p.instructions, layout::head_instructions + p.moved / 2 + lz::decoder_instructions(stream));
}

TEST(Layout, PacksAsTightlyAsUnpacksInTime) {
    layout::Stub stub = FakeStub().parse();
    // Words of a few kinds in a random order: matches of many lengths at many offsets.
    const std::string words[] = {"mov ", "ax,", "bx,", "[si]", "cmp ", "jne ", "call ", "ret\n"};
    lz::Bytes data;
    for (uint32_t seed = 7; data.size() < 6000;) {
        seed = seed * 1103515245 + 12345;
        const std::string& word = words[(seed >> 16) % 8];
        data.insert(data.end(), word.begin(), word.end());
    }
    layout::Image image{data, unsigned(origin + data.size() + 15) >> 4};
    layout::Placement tightest, in_time;
    lz::Bytes file = layout::build(stub, image, 1'000'000, &tightest);
    EXPECT_EQ(tightest.weight, 0);
    // A budget the fewest bits miss: a dearer stream that keeps it, and no more than it needs.
    size_t budget = tightest.instructions - 1000;
    lz::Bytes faster = layout::build(stub, image, budget, &in_time);
    EXPECT_LE(in_time.instructions, budget);
    EXPECT_GT(in_time.weight, 0);
    EXPECT_GT(in_time.stream, tightest.stream);
    lz::Bytes looser = lz::pack(data, in_time.weight / 2);
    EXPECT_GT(layout::head_instructions + ((looser.size() + decoder_size + 1) & ~1u) / 2 +
                  lz::decoder_instructions(looser), budget)
        << "half the weight would have done";
    EXPECT_THROW(layout::build(stub, image, 100, &in_time), std::runtime_error);
}

}  // namespace
