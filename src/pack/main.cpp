// quorbel_pack IMAGE MAP STUB OUT BUDGET: OUT = the stub's head, IMAGE packed, the decoder. The
// image's block size comes from its linker map; OUT is not written when it is over BUDGET bytes.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <string>

#include "pack/layout.h"

namespace {

lz::Bytes read(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    return lz::Bytes(std::istreambuf_iterator<char>(in), {});
}

unsigned symbol(const std::string& map, const std::string& name) {
    std::smatch found;
    if (!std::regex_search(map, found, std::regex("\\n\\s+0x([0-9a-f]+)\\s+" + name + " = ")))
        throw std::runtime_error("no " + name + " in the map");
    return unsigned(std::stoul(found[1], nullptr, 16));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: quorbel_pack IMAGE MAP STUB OUT BUDGET\n");
        return 2;
    }
    try {
        layout::Image image{read(argv[1]), 0};
        lz::Bytes map_bytes = read(argv[2]);
        std::string map(map_bytes.begin(), map_bytes.end());
        image.paragraphs = symbol(map, "image_paragraph_count");
        if (symbol(map, "image_file_end") != 0x100 + image.bytes.size())
            throw std::runtime_error("the image is not as long as its map says");
        layout::Stub stub = layout::Stub::parse(read(argv[3]));
        layout::Placement placed;
        lz::Bytes file = layout::build(stub, image, &placed);
        unsigned long budget = std::stoul(argv[5]);
        if (file.size() > budget) {
            std::fprintf(stderr, "%s: %zu bytes, over its size budget of %lu\n", argv[4], file.size(),
                         budget);
            std::remove(argv[4]);
            return 1;
        }
        std::ofstream out(argv[4], std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[4]);
        std::printf("%s: %zu bytes (image %zu, packed %u, head %u, decoder %u), %u paragraphs\n",
                    argv[4], file.size(), image.bytes.size(), placed.stream, placed.head,
                    placed.decoder, placed.need);
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "quorbel_pack: %s\n", failure.what());
        std::remove(argv[4]);
        return 1;
    }
}
