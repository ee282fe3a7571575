// The four roads: what each writes when standard output is redirected, what it shows on the console
// in which colours, and whether the clean-up deletes a listing file left behind.
#include "support.h"

namespace {

using test::banner;
using texts::usage;

struct RoadCase {
    const char* name;
    const char* tail;
    std::string printed;  // after the banner
    bool runs_job;
    bool deletes_random;
    int status;  // 1: the road did not do what was asked
};

const RoadCase road_cases[] = {
    {"no_arguments", "", "", false, true, 0},
    {"usage", "?", "\r\n" + usage + "\r\n\r\n", false, false, 0},
    {"usage_slash", "/?", "\r\n" + usage + "\r\n\r\n", false, false, 0},
    {"missing_output_name", "C:\\ANSI", "No Output filename\r\n", false, true, 1},
    {"job_on_an_empty_directory", "C:\\ANSI C:\\OUT.ANS", "", true, true, 1},
};

class Roads : public test::ProgramTest, public ::testing::WithParamInterface<RoadCase> {};

TEST_P(Roads, RedirectedOutputIsTheBannerAndTheRoadsLines) {
    const RoadCase& c = GetParam();
    given_screens({});
    m.files.add_file("random", "OLD\r\n");
    redirect_output();
    m.set_tail(c.tail);
    sim::RunResult r = run();
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(m.output_bytes(), banner + c.printed);
    EXPECT_EQ(m.execs.size(), c.runs_job ? 1u : 0u);
    EXPECT_EQ(m.files.exists("C:\\WORK\\RANDOM"), !c.deletes_random);
    EXPECT_EQ(m.faults.count("put_cell"), 0u);
    EXPECT_EQ(m.handles_open_at_end, 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, Roads, ::testing::ValuesIn(road_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows from the cursor's row on: text and the attribute of each of its cells.
class RoadsOnTheConsole : public test::ProgramTest {
protected:
    void SetUp() override {
        m.video.put_text(0, 0, "C:\\>QUORBEL");
        m.video.cursors[0] = {1, 0};
    }
    void expect_row(uint8_t row, const std::string& text, uint8_t attribute) {
        EXPECT_EQ(m.video.row_text(row), text) << "row " << int(row);
        for (uint8_t c = 0; c < text.size(); ++c)
            EXPECT_EQ(m.video.attribute(row, c), attribute) << "row " << int(row) << " column " << int(c);
    }
};

TEST_F(RoadsOnTheConsole, UsageRoadShowsTheBannerInMagentaAndTheUsageInCyan) {
    m.set_tail("/?");
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(m.video.row_text(0), "C:\\>QUORBEL");  // output begins at the cursor: no clearing
    expect_row(1, "", 0x07);
    expect_row(2, "Quorbel v3.03    by QXV", 0x0D);
    expect_row(3, "", 0x07);
    expect_row(4, "", 0x07);
    expect_row(5, usage, 0x03);
    expect_row(6, "", 0x07);
    EXPECT_EQ(m.video.cursors[0].row, 7);
    EXPECT_EQ(m.video.cursors[0].column, 0);
    EXPECT_EQ(m.output_bytes(), "");
}

TEST_F(RoadsOnTheConsole, MissingOutputNameIsShownInMagenta) {
    m.set_tail("nospace");
    EXPECT_EQ(run().status, 1);
    expect_row(2, "Quorbel v3.03    by QXV", 0x0D);
    expect_row(4, "No Output filename", 0x0D);
    EXPECT_EQ(m.video.row_text(5), "");
    EXPECT_EQ(m.video.cursors[0].row, 5);
}

TEST_F(RoadsOnTheConsole, NoArgumentsShowsTheBannerAlone) {
    EXPECT_EQ(run().status, 0);
    expect_row(2, "Quorbel v3.03    by QXV", 0x0D);
    for (uint8_t row = 3; row < 25; ++row) EXPECT_EQ(m.video.row_text(row), "") << int(row);
    EXPECT_EQ(m.video.cursors[0].row, 4);
}

}  // namespace
