// quorbel_pack IMAGE IMAGE_MAP STUB STUB_MAP OUT BUDGET INSTRUCTIONS: OUT = the stub's jump, IMAGE
// packed, the stub's head and decoder, unpacking within INSTRUCTIONS. The image's block size comes from its linker
// map, the stub's words from its own. OUT is written whole or not at all: not when it would be over
// BUDGET bytes, not when it names an input, and never deleted.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

#include "pack/layout.h"

namespace {

lz::Bytes read(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    return lz::Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string read_text(const char* path) {
    lz::Bytes bytes = read(path);
    return std::string(bytes.begin(), bytes.end());
}

bool same_file(const char* a, const char* b) {
    std::error_code ignored;
    return std::filesystem::equivalent(a, b, ignored);
}

// Through a file of its own beside PATH, renamed over it at the end, so that PATH is either as it
// was or whole.
void write(const char* path, const lz::Bytes& bytes) {
    std::string part = std::string(path) + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out.flush()) {
            std::filesystem::remove(part);
            throw std::runtime_error("cannot write " + part);
        }
    }
    std::filesystem::rename(part, path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: quorbel_pack IMAGE IMAGE_MAP STUB STUB_MAP OUT BUDGET INSTRUCTIONS\n");
        return 2;
    }
    const char* out = argv[5];
    try {
        for (int input = 1; input <= 4; ++input)
            if (same_file(argv[input], out))
                throw std::runtime_error(std::string(out) + " is both an input and the output: "
                                         "nothing written");
        layout::Image image{read(argv[1]), 0};
        std::string map = read_text(argv[2]);
        image.paragraphs = layout::map_symbol(map, "image_paragraph_count");
        if (layout::map_symbol(map, "image_file_end") != 0x100 + image.bytes.size())
            throw std::runtime_error("the image is not as long as its map says");
        layout::Stub stub = layout::Stub::parse(read(argv[3]), read_text(argv[4]));
        layout::Placement placed;
        lz::Bytes file = layout::build(stub, image, std::stoul(argv[7]), &placed);
        unsigned long budget = std::stoul(argv[6]);
        if (file.size() > budget)
            throw std::runtime_error(std::string(out) + ": " + std::to_string(file.size()) +
                                     " bytes, over its size budget of " + std::to_string(budget) +
                                     ": nothing written");
        write(out, file);
        std::printf("%s: %zu bytes (image %zu, jump %u, packed %u, head %u, decoder %u), %u paragraphs, "
                    "unpacked in %zu instructions (each weighed at %.3f bits)\n",
                    out, file.size(), image.bytes.size(), layout::entry_size, placed.packed, placed.head,
                    placed.decoder, placed.need, placed.instructions, placed.weight);
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "quorbel_pack: %s\n", failure.what());
        return 1;
    }
}
