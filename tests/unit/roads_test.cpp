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
    {"missing_output_name", "C:\\ANSI", texts::no_output_name + "\r\n", false, true, 1},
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
    expect_row(2, texts::banner, 0x0D);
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
    expect_row(2, texts::banner, 0x0D);
    expect_row(4, texts::no_output_name, 0x0D);
    EXPECT_EQ(m.video.row_text(5), "");
    EXPECT_EQ(m.video.cursors[0].row, 5);
}

TEST_F(RoadsOnTheConsole, NoArgumentsShowsTheBannerAlone) {
    EXPECT_EQ(run().status, 0);
    expect_row(2, texts::banner, 0x0D);
    for (uint8_t row = 3; row < 25; ++row) EXPECT_EQ(m.video.row_text(row), "") << int(row);
    EXPECT_EQ(m.video.cursors[0].row, 4);
}

// From a full screen with the cursor on its last row every line end scrolls the text area: each
// row scrolled in is blank in the colour of its time, an empty line's row too, and a text written
// later onto such a row leaves the rest of it in that colour. Rows listed from the bottom of the
// text area (row 23) up.
struct ShownRow {
    std::string text;
    uint8_t text_colour, blank_colour;
};

struct ScrolledRoadCase {
    const char* name;
    const char* tail;
    bool interpreter_leaves_last_row;
    std::vector<ShownRow> rows;
};

const std::string confirmation = "Copy C:\\ANSI\\PICKED.ANS C:\\OUT.ANS";

const ScrolledRoadCase scrolled_road_cases[] = {
    {"no_arguments", "", false, {{"", 13, 13}, {"", 13, 13}, {texts::banner, 13, 13}, {"", 13, 13}}},
    {"usage", "?", false,
     {{"", 3, 3}, {"", 3, 3}, {usage, 3, 13}, {"", 13, 13}, {"", 13, 13}, {texts::banner, 13, 13}, {"", 13, 13}}},
    {"missing_output_name", "C:\\ANSI", false,
     {{"", 13, 13}, {texts::no_output_name, 13, 13}, {"", 13, 13}, {texts::banner, 13, 13}, {"", 13, 13}}},
    {"job", "C:\\ANSI C:\\OUT.ANS", false,
     {{"", 10, 10}, {confirmation, 10, 13}, {"", 13, 13}, {"", 13, 13}, {texts::banner, 13, 13}, {"", 13, 13}}},
    // The interpreter leaves its cursor on the last row: the program's line end there scrolls too.
    {"job_after_commands_on_the_last_row", "C:\\ANSI C:\\OUT.ANS", true,
     {{"", 10, 10}, {confirmation, 10, 13}, {"", 13, 13}, {"", 13, 13}, {"", 13, 13}, {"", 13, 13},
      {texts::banner, 13, 13}, {"", 13, 13}}},
};

class ScrolledRoads : public test::ProgramTest, public ::testing::WithParamInterface<ScrolledRoadCase> {};

TEST_P(ScrolledRoads, BlankCellsTakeTheColourTheyAreWrittenIn) {
    const ScrolledRoadCase& c = GetParam();
    given_listing("PICKED.ANS\r\n");
    if (c.interpreter_leaves_last_row)
        m.interpreter = [](sim::Machine& machine, const std::string& command) {
            if (command.rfind("DIR ", 0) == 0) machine.files.add_file("random", "PICKED.ANS\r\n");
            machine.video.cursors[0] = {24, 0};
        };
    for (uint8_t row = 0; row < 25; ++row) m.video.put_text(row, 0, std::string(80, '.'));
    m.video.cursors[0] = {24, 0};
    m.set_tail(c.tail);
    run();
    for (size_t n = 0; n < c.rows.size(); ++n) {
        const ShownRow& want = c.rows[n];
        uint8_t row = static_cast<uint8_t>(23 - n);
        EXPECT_EQ(m.video.row_text(row), want.text) << "row " << int(row);
        for (uint8_t col = 0; col < 80; ++col)
            ASSERT_EQ(m.video.attribute(row, col), col < want.text.size() ? want.text_colour : want.blank_colour)
                << "row " << int(row) << " column " << int(col);
    }
    uint8_t above = static_cast<uint8_t>(23 - c.rows.size());
    EXPECT_EQ(m.video.row_text(above), std::string(80, '.')) << "the row above the program's";
    EXPECT_EQ(m.video.row_text(24), std::string(80, '.')) << "the last row";
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, ScrolledRoads, ::testing::ValuesIn(scrolled_road_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
