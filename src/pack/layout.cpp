#include "pack/layout.h"

#include <algorithm>
#include <regex>
#include <stdexcept>

namespace layout {
namespace {

constexpr unsigned origin = 0x100;
constexpr unsigned top = 0xFFF0;  // the highest block top in one segment

unsigned word_at(const lz::Bytes& bytes, size_t at) { return bytes[at] | bytes[at + 1] << 8; }

// The offset in the stub's file of the symbol NAME, checked to lie from FIRST to LIMIT.
size_t offset_of(const std::string& map, const std::string& name, size_t first, size_t limit) {
    unsigned address = map_symbol(map, name);
    if (address < origin + first || address - origin > limit)
        throw std::runtime_error("stub symbol " + name + " lies outside its part of the file");
    return address - origin;
}

// The image after its jump, which the stream holds.
lz::Bytes packed_part(const Image& image) {
    if (image.bytes.size() <= entry_size || image.bytes[0] != near_jump)
        throw std::invalid_argument("the image does not begin with a near jump and a byte more");
    return lz::Bytes(image.bytes.begin() + entry_size, image.bytes.end());
}

}  // namespace

unsigned map_symbol(const std::string& map, const std::string& name) {
    // An assignment of the linker script ("0x... name = .") or a symbol of an input section.
    std::smatch found;
    if (!std::regex_search(map, found, std::regex("\\n\\s+0x([0-9a-f]+)\\s+" + name + "( = |\\n)")))
        throw std::runtime_error("no " + name + " in the map");
    return unsigned(std::stoul(found[1], nullptr, 16));
}

Stub Stub::parse(const lz::Bytes& linked, const std::string& map) {
    if (map_symbol(map, "stub_file_end") != origin + linked.size())
        throw std::runtime_error("the stub is not as long as its map says");
    if (map_symbol(map, "stub_head_begin") != origin + entry_size || linked.size() < entry_size ||
        linked[0] != near_jump)
        throw std::runtime_error("the stub does not begin with a near jump to its head");
    Stub stub;
    size_t decoder = offset_of(map, "stub_decoder_begin", entry_size, linked.size());
    for (const Field& field : fields) {
        size_t at = offset_of(map, field.name, 0, decoder);
        // Not across the entry's end: the stream goes there.
        if (at + 2 > decoder || (at < entry_size && at + 2 > entry_size) || word_at(linked, at) != placeholder)
            throw std::runtime_error(std::string("stub word ") + field.name +
                                     " is not a placeholder in the stub's entry or head");
        stub.at.*field.word = unsigned(at);
    }
    stub.text = unsigned(offset_of(map, "stub_text_begin", entry_size, decoder) - entry_size);
    stub.entry.assign(linked.begin(), linked.begin() + entry_size);
    stub.head.assign(linked.begin() + entry_size, linked.begin() + decoder);
    stub.decoder.assign(linked.begin() + decoder, linked.end());
    return stub;
}

Placement place(const Stub& stub, size_t packed_size, const Image& image) {
    Placement p{};
    p.packed = unsigned(packed_size);
    p.head = unsigned(stub.head.size());
    p.decoder = unsigned(stub.decoder.size());
    p.moved = (p.decoder + 1) & ~1u;
    p.head_at = origin + entry_size + p.packed;
    // At least top_frames bytes after the head, which a short block's frames must not reach.
    unsigned file = entry_size + p.packed + p.head + std::max(p.moved, top_frames);
    p.file = (file + 15) & ~15u;
    // Up behind the image, which is written from its end down; never down, so that one copy from
    // its last word down moves it.
    p.decoder_at = std::max(origin + unsigned(image.bytes.size()), p.head_at + p.head);
    unsigned end = p.decoder_at + p.moved + stack_room;
    p.need = std::max(image.paragraphs, (end + 15) >> 4);
    p.tight = (origin + p.file + top_frames + 15) >> 4;
    if (p.need * 16 > top) throw std::runtime_error("the packed image does not fit in one segment");
    return p;
}

unsigned place_of(unsigned at, const Placement& p) { return at < entry_size ? at : at + p.packed; }

Words words(const Stub& stub, const Placement& p, const Image& image) {
    Words w;
    w.entry_jump = p.head_at - (origin + entry_size);
    w.need_check = p.need;
    w.tight_check = p.tight;
    w.grow_to = p.need;
    w.stack_top = p.need * 16;
    w.image_word = word_at(image.bytes, 1);
    w.move_source_last = p.head_at + p.head + p.moved - 2;  // the last word moved, at load
    w.move_target_last = p.decoder_at + p.moved - 2;        // and where it goes
    w.move_count = p.moved / 2;
    w.stream_last = origin + entry_size + p.packed - 1;
    w.image_last = origin + unsigned(image.bytes.size()) - 1;
    w.decoder_jump = (p.decoder_at - (origin + place_of(stub.at.decoder_jump, p) + 2)) & 0xFFFF;
    w.text = p.head_at + stub.text;
    return w;
}

lz::Bytes lay_out(const Stub& stub, const lz::Bytes& packed, const Placement& p, const Image& image) {
    lz::Bytes file(stub.entry);
    file.insert(file.end(), packed.begin(), packed.end());
    file.insert(file.end(), stub.head.begin(), stub.head.end());
    file.insert(file.end(), stub.decoder.begin(), stub.decoder.end());
    file.resize(p.file, 0);
    Words values = words(stub, p, image);
    for (const Field& field : fields) {
        unsigned at = place_of(stub.at.*field.word, p), value = values.*field.word;
        file[at] = uint8_t(value);
        file[at + 1] = uint8_t(value >> 8);
    }
    return file;
}

lz::Bytes build(const Stub& stub, const Image& image, size_t most_instructions, Placement* placed) {
    const lz::Bytes data = packed_part(image);
    auto attempt = [&](double weight, lz::Bytes& packed) {
        packed = lz::pack(data, weight);
        if (lz::unpack(packed, data.size()) != data) throw std::runtime_error("the packed image unpacks wrong");
        Placement p = place(stub, packed.size(), image);
        p.instructions = head_instructions + p.moved / 2 + lz::decoder_instructions(packed, data.size());
        p.weight = weight;
        return p;
    };
    // The fewest bits first; else weights doubling from a hundredth until one fits, then the
    // range between it and the last that did not, halved eight times.
    lz::Bytes packed, tried;
    Placement p = attempt(0, packed);
    if (p.instructions > most_instructions) {
        double fails = 0, fits = 0.01;
        while ((p = attempt(fits, packed)).instructions > most_instructions) {
            if (fits > 100)
                throw std::runtime_error("the image does not unpack within " +
                                         std::to_string(most_instructions) + " instructions");
            fails = fits;
            fits *= 2;
        }
        for (int step = 0; step < 8; ++step) {
            double weight = (fails + fits) / 2;
            Placement q = attempt(weight, tried);
            if (q.instructions <= most_instructions) {
                fits = weight;
                p = q;
                packed.swap(tried);
            } else {
                fails = weight;
            }
        }
    }
    if (placed) *placed = p;
    return lay_out(stub, packed, p, image);
}

}  // namespace layout
