// The listing's fast path in its two forms, the 386 code that QUORBEL.COM runs and the plain C++ of
// other hosts, over the same listings from every place and for every count of lines asked: both
// must stop on the same byte, leave the same line start and the same count of lines still to take.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sim/line_scan_portable.h"
#include "system/dos/line_scan_386.h"

namespace {

struct Scanned {
    size_t stop, at;
    uint32_t left;

    bool operator==(const Scanned& o) const { return stop == o.stop && at == o.at && left == o.left; }
};

std::ostream& operator<<(std::ostream& out, const Scanned& s) {
    return out << "stop " << s.stop << ", at " << s.at << ", left " << s.left;
}

using Form = void (*)(const uint8_t*&, const uint8_t*&, uint32_t&);

// The bytes as the reader holds them: the sentinel behind, and room for a look at four from it.
Scanned scan(Form form, const std::string& listing, size_t from, uint32_t left) {
    std::vector<uint8_t> buffer(listing.begin(), listing.end());
    buffer.insert(buffer.end(), {0x00, 'P', 'A', 'D', 0x00});
    const uint8_t* stop = buffer.data() + from;
    const uint8_t* at = stop;
    form(stop, at, left);
    return {static_cast<size_t>(stop - buffer.data()), static_cast<size_t>(at - buffer.data()), left};
}

void expect_same_everywhere(const std::string& listing) {
    uint32_t most = 2;
    for (size_t i = 0; i + 1 < listing.size(); ++i) most += listing[i] == '\r' && listing[i + 1] == '\n';
    for (size_t from = 0; from <= listing.size(); ++from)
        for (uint32_t left = 1; left <= most; ++left)
            ASSERT_EQ(scan(line_scan::take_lines_386, listing, from, left),
                      scan(line_scan::take_lines_portable, listing, from, left))
                << "from " << from << ", " << left << " lines asked";
}

// Each byte that ends or stops a scan, and those at the edges of the ordinary ones: 1Bh, the
// lowest; 9Ah, the highest whose turn sets no mark; 9Bh and FFh, which set a mark and go on.
const std::string listings[] = {
    "",
    "ONE.ANS\r\nTWO.ANS\r\nTHREE.ANS\r\n",
    "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\n",
    "\r\n\r\n\r\nX\r\n",
    "ONE\r\r\nTWO\rTHREE\nFOUR\n\rFIVE\r\n",
    std::string("O\0NE\r\nT\x1AWO\r\n", 12),
    "\x1B\x1B\r\n\x9A\x9A\x9A\r\n\x9B\r\n\xFF\xFF\xFF\xFF\r\n\x80\x7F\r\n",
    "\x9B\x9B\x9B\x9B\x9B\x9B\x9B\x9B\r\n\x9B\r",
    "LAST WITHOUT AN END",
    "AB\r\nC\x1A\r\n",
};

TEST(LineScan, BothFormsAgreeOnEachListing) {
    for (const std::string& listing : listings) {
        SCOPED_TRACE(::testing::PrintToString(listing));
        expect_same_everywhere(listing);
    }
}

// Seeded listings of the same bytes, CR LF the most frequent, at every alignment of the turns.
TEST(LineScan, BothFormsAgreeOnSeededListings) {
    const std::string alphabet[] = {"\r\n", "\r\n", "\r\n", "A", "Z", "\x1B", "\x9A", "\x9B", "\xFF", "\x80",
                                    "\r",   "\n",   std::string(1, '\0'), "\x1A", "\x0C"};
    std::mt19937 generator(20250427);
    std::uniform_int_distribution<size_t> pick(0, std::size(alphabet) - 1), length(1, 48);
    for (int n = 0; n < 300; ++n) {
        std::string listing;
        for (size_t parts = length(generator); parts > 0; --parts) listing += alphabet[pick(generator)];
        SCOPED_TRACE(::testing::PrintToString(listing));
        expect_same_everywhere(listing);
    }
}

}  // namespace
