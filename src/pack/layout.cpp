#include "pack/layout.h"

#include <algorithm>
#include <regex>
#include <stdexcept>

namespace layout {
namespace {

constexpr unsigned origin = 0x100;
constexpr unsigned top = 0xFFF0;  // the highest block top in one segment

unsigned word_at(const lz::Bytes& bytes, size_t at) { return bytes[at] | bytes[at + 1] << 8; }

// The offset in the stub's file of the symbol NAME, checked to lie below LIMIT.
size_t offset_of(const std::string& map, const std::string& name, size_t limit) {
    unsigned address = map_symbol(map, name);
    if (address < origin || address - origin > limit)
        throw std::runtime_error("stub symbol " + name + " lies outside its file");
    return address - origin;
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
    Stub stub;
    size_t decoder = offset_of(map, "stub_decoder_begin", linked.size());
    for (const Field& field : fields) {
        size_t at = offset_of(map, field.name, decoder);
        if (at + 2 > decoder || word_at(linked, at) != placeholder)
            throw std::runtime_error(std::string("stub word ") + field.name +
                                     " is not a placeholder in the stub's head");
        stub.at.*field.word = unsigned(at);
    }
    stub.head.assign(linked.begin(), linked.begin() + decoder);
    stub.decoder.assign(linked.begin() + decoder, linked.end());
    return stub;
}

Placement place(const Stub& stub, size_t stream_size, size_t gap, const Image& image) {
    Placement p{};
    p.head = unsigned(stub.head.size());
    p.stream = unsigned(stream_size);
    p.decoder = unsigned(stub.decoder.size());
    // The stream only ever moves up, so that one copy from its last word down moves it.
    p.stream_at = origin + unsigned(std::max<size_t>(gap, p.head));
    p.decoder_at = p.stream_at + p.stream;
    p.moved = (p.stream + p.decoder + 1) & ~1u;
    // At least top_frames bytes after the head, which a short block's frames must not reach.
    unsigned file = std::max(p.head + p.moved, p.head + top_frames);
    p.file = (file + 15) & ~15u;
    unsigned end = p.stream_at + p.moved + stack_room;
    p.need = std::max(image.paragraphs, (end + 15) >> 4);
    p.tight = (origin + p.file + top_frames + 15) >> 4;
    if (p.decoder_at < origin + image.bytes.size() || p.need * 16 > top)
        throw std::runtime_error("the packed image does not fit in one segment");
    return p;
}

Words words(const Placement& p) {
    Words w;
    w.need_check = p.need;
    w.tight_check = p.tight;
    w.grow_to = p.need;
    w.stack_top = p.need * 16;
    w.move_source_last = origin + p.head + p.moved - 2;  // the last word moved, at load
    w.move_target_last = p.stream_at + p.moved - 2;      // and where it goes
    w.move_count = p.moved / 2;
    w.stream = p.stream_at;
    w.decoder = p.decoder_at;
    return w;
}

lz::Bytes lay_out(const Stub& stub, const lz::Bytes& stream, const Placement& p) {
    lz::Bytes file(stub.head);
    file.insert(file.end(), stream.begin(), stream.end());
    file.insert(file.end(), stub.decoder.begin(), stub.decoder.end());
    file.resize(p.file, 0);
    Words values = words(p);
    for (const Field& field : fields) {
        unsigned at = stub.at.*field.word, value = values.*field.word;
        file[at] = uint8_t(value);
        file[at + 1] = uint8_t(value >> 8);
    }
    return file;
}

lz::Bytes build(const Stub& stub, const Image& image, size_t most_instructions, Placement* placed) {
    auto attempt = [&](double weight, lz::Bytes& stream) {
        stream = lz::pack(image.bytes, weight);
        if (lz::unpack(stream) != image.bytes) throw std::runtime_error("the packed image unpacks wrong");
        Placement p = place(stub, stream.size(), lz::in_place_gap(stream), image);
        p.instructions = head_instructions + p.moved / 2 + lz::decoder_instructions(stream);
        p.weight = weight;
        return p;
    };
    // The fewest bits first; else weights doubling from a hundredth until one fits, then the
    // range between it and the last that did not, halved eight times.
    lz::Bytes stream, tried;
    Placement p = attempt(0, stream);
    if (p.instructions > most_instructions) {
        double fails = 0, fits = 0.01;
        while ((p = attempt(fits, stream)).instructions > most_instructions) {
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
                stream.swap(tried);
            } else {
                fails = weight;
            }
        }
    }
    if (placed) *placed = p;
    return lay_out(stub, stream, p);
}

}  // namespace layout
