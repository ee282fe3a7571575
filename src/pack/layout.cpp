#include "pack/layout.h"

#include <algorithm>
#include <stdexcept>

namespace layout {
namespace {

constexpr unsigned origin = 0x100;
constexpr unsigned placeholder = 0x1234;
constexpr size_t field_count = 9;
constexpr unsigned top = 0xFFF0;  // the highest block top in one segment

unsigned word_at(const lz::Bytes& bytes, size_t at) { return bytes[at] | bytes[at + 1] << 8; }

}  // namespace

Stub Stub::parse(const lz::Bytes& linked) {
    Stub stub;
    size_t table = (field_count + 1) * 2;
    if (linked.size() < table) throw std::runtime_error("stub too short for its table");
    size_t code_end = linked.size() - table;
    size_t decoder = word_at(linked, code_end + field_count * 2) - origin;
    if (decoder > code_end) throw std::runtime_error("stub decoder out of place");
    for (size_t k = 0; k < field_count; ++k) {
        size_t at = word_at(linked, code_end + k * 2) - origin;
        if (at + 2 > decoder || word_at(linked, at) != placeholder)
            throw std::runtime_error("stub field " + std::to_string(k) + " is not a placeholder");
        stub.fields[k] = uint16_t(at);
    }
    stub.head.assign(linked.begin(), linked.begin() + decoder);
    stub.decoder.assign(linked.begin() + decoder, linked.begin() + code_end);
    return stub;
}

Placement place(const Stub& stub, const lz::Bytes& stream, size_t gap, const Image& image) {
    Placement p{};
    p.head = unsigned(stub.head.size());
    p.stream = unsigned(stream.size());
    p.decoder = unsigned(stub.decoder.size());
    // The stream only ever moves up, so that one copy from its last byte down moves it.
    p.stream_at = origin + unsigned(std::max<size_t>(gap, p.head));
    p.decoder_at = p.stream_at + p.stream;
    // At least top_frames bytes after the head, which a short block's frames must not reach.
    unsigned file = std::max(p.head + p.stream + p.decoder, p.head + top_frames);
    p.file = (file + 15) & ~15u;
    unsigned end = p.decoder_at + p.decoder + stack_room;
    p.need = std::max(image.paragraphs, (end + 15) >> 4);
    p.tight = (origin + p.file + top_frames + 15) >> 4;
    if (p.decoder_at < origin + image.bytes.size() || p.need * 16 > top)
        throw std::runtime_error("the packed image does not fit in one segment");
    return p;
}

lz::Bytes build(const Stub& stub, const Image& image, Placement* placed) {
    lz::Bytes stream = lz::pack(image.bytes);
    if (lz::unpack(stream) != image.bytes) throw std::runtime_error("the packed image unpacks wrong");
    Placement p = place(stub, stream, lz::in_place_gap(stream), image);
    lz::Bytes file(stub.head);
    file.insert(file.end(), stream.begin(), stream.end());
    file.insert(file.end(), stub.decoder.begin(), stub.decoder.end());
    file.resize(p.file, 0);
    const unsigned values[9] = {
        p.need, p.tight, p.need, p.need * 16,
        origin + p.head + p.stream + p.decoder - 1,   // the last byte moved, at load
        p.decoder_at + p.decoder - 1,                 // and where it goes
        p.stream + p.decoder,
        p.stream_at, p.decoder_at};
    for (size_t k = 0; k < 9; ++k) {
        file[stub.fields[k]] = uint8_t(values[k]);
        file[stub.fields[k] + 1] = uint8_t(values[k] >> 8);
    }
    if (placed) *placed = p;
    return file;
}

}  // namespace layout
