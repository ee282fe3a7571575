// The listing reader on byte strings: where lines end, what stays in them, where the content ends,
// and one DOS read of 512 bytes per 512 bytes of file.
#include "common/listing_reads.h"
#include "picker/listing.h"
#include "support.h"

namespace {

struct ListingCase {
    std::string name;
    std::string bytes;
    std::vector<std::string> lines;
};

std::string line_of(char c, size_t n) { return std::string(n, c); }

const ListingCase listing_cases[] = {
    {"empty", "", {}},
    {"only_ctrl_z", "\x1A", {}},
    {"three_lines", "ONE.ANS\r\nTWO.ANS\r\nTHREE.ANS\r\n", {"ONE.ANS", "TWO.ANS", "THREE.ANS"}},
    {"no_final_cr_lf", "ONE\r\nLAST", {"ONE", "LAST"}},
    {"ctrl_z_mid_file", "ONE\r\nTW\x1AO\r\nTHREE\r\n", {"ONE", "TW"}},
    {"ctrl_z_after_the_last_line", "ONE\r\n\x1A", {"ONE"}},
    {"ctrl_z_after_a_cr", "ONE\r\x1ATWO\r\n", {"ONE"}},
    {"empty_line", "\r\nONE\r\n", {"", "ONE"}},
    {"cr_cr_lf", "ONE\r\r\nTWO\r\n", {"ONE", "", "TWO"}},
    {"cr_then_another_byte", "ONE\rTWO\r\n", {"ONE", "TWO"}},
    {"cr_at_the_end", "ONE\r", {"ONE"}},
    // Not the first line of its block: the reader may take such lines at a glance.
    {"cr_then_another_byte_after_a_line", "A\r\nONE\rTWO\r\n", {"A", "ONE", "TWO"}},
    {"cr_then_a_last_line_after_a_line", "A\r\nONE\rT", {"A", "ONE", "T"}},
    {"lf_alone_stays", "ONE\nTWO\r\n", {"ONE\nTWO"}},
    {"lf_cr_stays", "ONE\n\rTWO\r\n", {"ONE\n\rTWO"}},
    {"cr_after_two_lfs_stays", "A\n\n\rB\r\n", {"A\n\n\rB"}},
    {"lf_cr_at_the_start", "\n\r\r\nX\r\n", {"\n\r", "X"}},
    {"lf_ending_the_file", "ONE\n", {"ONE\n"}},
    {"nul_dropped", std::string("O\0NE\r\n\0\r\n", 9), {"ONE", ""}},
    {"blanks_and_quotes_kept", "  \"A, B\"  \r\n", {"  \"A, B\"  "}},
    {"high_bytes_kept", "\xE9\xFF\x80\r\n", {"\xE9\xFF\x80"}},
    {"line_of_300_bytes", line_of('X', 300) + "\r\nNEXT\r\n", {line_of('X', 300), "NEXT"}},
    {"cr_lf_ends_a_block", line_of('X', 510) + "\r\nY\r\n", {line_of('X', 510), "Y"}},
    {"cr_and_lf_in_two_blocks", line_of('X', 511) + "\r\nY\r\n", {line_of('X', 511), "Y"}},
    {"line_across_the_boundary", "A\r\n" + line_of('X', 1000) + "\r\nB\r\n", {"A", line_of('X', 1000), "B"}},
    {"line_across_two_boundaries_then_one_ending_a_block", line_of('X', 700) + "\r\n" + line_of('Y', 320) + "\r\n",
     {line_of('X', 700), line_of('Y', 320)}},
    {"exactly_one_block", line_of('X', 510) + "\r\n", {line_of('X', 510)}},
    {"last_line_without_cr_ends_a_block", "A\r\n" + line_of('X', 509), {"A", line_of('X', 509)}},
    {"ctrl_z_opens_the_second_block", line_of('X', 510) + "\r\n\x1A" + "MORE\r\n", {line_of('X', 510)}},
    {"line_of_32767_bytes", line_of('L', 32767) + "\r\nZ\r\n", {line_of('L', 32767), "Z"}},
};

class Listing : public test::ProgramTest, public ::testing::WithParamInterface<ListingCase> {
protected:
    void SetUp() override { m.keys.presses.assign(4, {' '}); }
};

TEST_P(Listing, ReadsTheLinesWithOneReadPerBlock) {
    const ListingCase& c = GetParam();
    m.files.add_file("C:\\RANDOM", c.bytes);
    std::vector<std::string> kept;
    std::vector<size_t> lengths;
    uint32_t counted = 0, counting_reads = 0, left_after_all = 0;
    sim::RunResult r = run_step_reporting_failure([&] {
        static Line line;
        listing::open(listing::Handle::counting, "random");  // the counting pass
        counted = listing::count_lines();
        listing::close(listing::Handle::counting);
        counting_reads = m.faults.count("read");
        listing::open(listing::Handle::picking, "random");  // every line read on its own, as the picking pass reads its last
        for (uint32_t i = 0; i < counted; ++i) {
            listing::read_lines(1, line);
            kept.emplace_back(line.bytes, line.length < sizeof line.bytes ? line.length : sizeof line.bytes);
            lengths.push_back(line.length);
        }
        left_after_all = listing::count_lines();
        listing::close(listing::Handle::picking);
    });
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(counted, c.lines.size());
    EXPECT_EQ(left_after_all, 0u);
    ASSERT_EQ(kept.size(), c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i) {
        EXPECT_EQ(lengths[i], c.lines[i].size()) << "line " << i;
        EXPECT_EQ(kept[i], c.lines[i].substr(0, sizeof(Line::bytes))) << "line " << i;
    }
    EXPECT_EQ(counting_reads, listing_reads::to_the_end(c.bytes));
    for (const std::string& a : test::arguments_of(m, "read")) EXPECT_EQ(a, "0005 512");
    EXPECT_TRUE(m.files.handles.empty());
}

// The picking pass passes over the lines before the one it keeps, most by a scan of the buffer;
// the first line of a buffer is read before it holds any byte, so the lines come again behind a
// first line of their own too. Every line the pass can pick is the line the rules give.
TEST_P(Listing, PickingPassKeepsTheLineTheRulesGive) {
    const ListingCase& c = GetParam();
    for (const std::string& first : {std::string(), std::string("FIRST.ANS\r\n")}) {
        std::vector<std::string> lines = c.lines;
        if (!first.empty()) lines.insert(lines.begin(), "FIRST.ANS");
        m = sim::Machine();
        SetUp();
        m.files.add_file("C:\\RANDOM", first + c.bytes);
        std::vector<std::string> picked;
        sim::RunResult r = run_step_reporting_failure([&] {
            static Line line;
            for (uint32_t k = 1; k <= lines.size(); ++k) {
                listing::open(listing::Handle::picking, "random");
                listing::read_lines(k, line);
                picked.emplace_back(line.bytes, line.length < sizeof line.bytes ? line.length : sizeof line.bytes);
                listing::close(listing::Handle::picking);
            }
        });
        EXPECT_EQ(r.status, -1);
        ASSERT_EQ(picked.size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(picked[i], lines[i].substr(0, sizeof(Line::bytes))) << "line " << i + 1 << " behind " << first;
    }
}

INSTANTIATE_TEST_SUITE_P(Bytes, Listing, ::testing::ValuesIn(listing_cases),
                         [](const auto& info) { return info.param.name; });

// A byte that ends or stops a line at each place of a line that is not the first of its block:
// 1Ah ends the content, a CR before a byte other than LF ends the line, NUL is dropped; and the
// first two straight after a byte of 9Bh and above, where a scan stops and goes on.
std::vector<ListingCase> at_every_place() {
    std::vector<ListingCase> out;
    const std::string start = "BCDEFGHIJ";
    for (size_t k = 1; k <= 9; ++k) {
        std::string before = start.substr(0, k), at = std::to_string(k);
        out.push_back({"ctrl_z_after_" + at, "A\r\n" + before + "\x1AXY\r\nZ\r\n", {"A", before}});
        out.push_back({"cr_alone_after_" + at, "A\r\n" + before + "\rXY\r\nZ\r\n", {"A", before, "XY", "Z"}});
        out.push_back({"nul_after_" + at, "A\r\n" + before + std::string(1, '\0') + "XY\r\nZ\r\n", {"A", before + "XY", "Z"}});
        out.push_back({"high_byte_then_ctrl_z_after_" + at, "A\r\n" + before + "\xFF\x1AXY\r\nZ\r\n", {"A", before + "\xFF"}});
        out.push_back({"high_byte_then_cr_alone_after_" + at, "A\r\n" + before + "\x9B\rXY\r\nZ\r\n",
                       {"A", before + "\x9B", "XY", "Z"}});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(EveryPlace, Listing, ::testing::ValuesIn(at_every_place()),
                         [](const auto& info) { return info.param.name; });

// A line of ordinary bytes that begins in one block and goes on in the next, split after each of
// its first bytes, and ended there in each way: CR LF, the end of the file, 1Ah, a CR alone, an LF
// and the CR after it, which stays; or with a NUL in the rest, which is dropped.
std::vector<ListingCase> across_two_blocks() {
    std::vector<ListingCase> out;
    for (size_t k = 1; k <= 5; ++k) {
        const std::string first = line_of('A', 512 - k - 2), line = line_of('B', k + 3), at = std::to_string(k);
        const std::string before = first + "\r\n" + line;
        out.push_back({"cr_lf_after_" + at, before + "\r\nC\r\n", {first, line, "C"}});
        out.push_back({"file_end_after_" + at, before, {first, line}});
        out.push_back({"ctrl_z_after_" + at, before + "\x1A" + "C\r\n", {first, line}});
        out.push_back({"cr_alone_after_" + at, before + "\rC\r\n", {first, line, "C"}});
        out.push_back({"lf_cr_after_" + at, before + "\n\rC\r\n", {first, line + "\n\rC"}});
        out.push_back({"nul_in_the_rest_after_" + at, before + std::string(1, '\0') + "C\r\nD\r\n", {first, line + "C", "D"}});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(AcrossTwoBlocks, Listing, ::testing::ValuesIn(across_two_blocks()),
                         [](const auto& info) { return info.param.name; });

// Counted or read, a line over 32,767 bytes fails; one of 32,767 does not.
TEST_F(Listing, LineOf32768BytesIsIllegalFunctionCall) {
    const std::function<void()> passes[] = {
        [] {
            listing::open(listing::Handle::counting, "random");
            listing::count_lines();
        },
        [] {
            static Line line;
            listing::open(listing::Handle::counting, "random");
            listing::read_lines(2, line);
        },
    };
    for (const auto& pass : passes) {
        for (size_t length : {32767u, 32768u}) {
            m = sim::Machine();
            SetUp();
            m.files.add_file("C:\\RANDOM", "A\r\n" + line_of('L', length) + "\r\n");
            sim::RunResult r = run_step_reporting_failure(pass);
            if (length == 32767) {
                EXPECT_EQ(r.status, -1);
                continue;
            }
            EXPECT_EQ(r.status, 255);
            std::vector<test::Report> reports = test::full_reports(report_output());
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].failure, "Illegal function call");
        }
    }
}

TEST_F(Listing, SecondOpeningStartsAgainAtTheFirstByte) {
    m.files.add_file("C:\\RANDOM", "ONE\r\nTWO\r\n");
    std::vector<std::string> lines;
    sim::RunResult r = run_step_reporting_failure([&] {
        static Line line;
        listing::open(listing::Handle::counting, "random");
        listing::read_lines(2, line);
        listing::close(listing::Handle::counting);
        listing::open(listing::Handle::picking, "random");
        listing::read_lines(1, line);
        lines.emplace_back(line.bytes, line.length);
    });
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(lines, std::vector<std::string>{"ONE"});
    EXPECT_EQ(m.files.handles.size(), 1u);  // handle 2 stays open
}

}  // namespace
