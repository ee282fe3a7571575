// pack_samples STUB STUB_MAP DIR: for each sample image, DIR/NAME.img (the image), DIR/NAME.com
// (packed behind the stub as layout::build packs QUORBEL.COM) and, where it leaves bytes in place,
// DIR/NAME.low.com, the same stream laid out for the image less its last byte: the output one
// byte lower against the stream than the packer allows; and DIR/samples.txt, a line for each: the name, the paragraphs the image needs and
// how many instructions the stub's decoder runs for it.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "pack/layout.h"
#include "samples.h"

namespace {

lz::Bytes read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return lz::Bytes(std::istreambuf_iterator<char>(in), {});
}

void write(const std::string& path, const lz::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: pack_samples STUB STUB_MAP DIR\n");
        return 2;
    }
    try {
        lz::Bytes map = read(argv[2]);
        layout::Stub stub = layout::Stub::parse(read(argv[1]), std::string(map.begin(), map.end()));
        std::string dir = argv[3];
        std::ofstream list(dir + "/samples.txt");
        for (const samples::Sample& sample : samples::all()) {
            layout::Image image{sample.bytes, unsigned(0x100 + sample.bytes.size() + sample.room + 15) >> 4};
            lz::Bytes data(image.bytes.begin() + layout::entry_size, image.bytes.end());
            std::string stem = dir + "/" + sample.name;
            write(stem + ".img", image.bytes);
            lz::Bytes packed = lz::pack(data, samples::weight);
            write(stem + ".com", layout::lay_out(stub, packed, layout::place(stub, packed.size(), image), image));
            if (lz::left_in_place(packed, data.size()) > 0) {
                layout::Image lower{lz::Bytes(image.bytes.begin(), image.bytes.end() - 1), image.paragraphs};
                write(stem + ".low.com", layout::lay_out(stub, packed, layout::place(stub, packed.size(), lower), lower));
            }
            list << sample.name << ' ' << image.paragraphs << ' ' << lz::decoder_instructions(packed, data.size())
                 << '\n';
        }
        if (!list.flush()) throw std::runtime_error("cannot write " + dir + "/samples.txt");
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "pack_samples: %s\n", failure.what());
        return 1;
    }
}
