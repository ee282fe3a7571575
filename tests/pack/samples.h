// Images to pack in the tests: of many sizes and contents, the worst cases for unpacking in place
// among them. One list for the format's host tests and for the stub's runs on the 8086 model.
#pragma once

#include <string>
#include <vector>

#include "pack/lz.h"

namespace samples {

struct Sample {
    std::string name;       // a file name's stem too
    lz::Bytes bytes;
    unsigned room = 0;      // bytes the image's block holds beyond them
};

std::vector<Sample> all();

// About what the packer weighs a decoder instruction at for the program's image (lz::pack).
constexpr double weight = 0.13;

// S's bytes.
lz::Bytes text(const std::string& s);

// The bytes of the sample NAME.
lz::Bytes named(const std::string& name);

}  // namespace samples
