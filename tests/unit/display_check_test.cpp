// The display check after a command line: a changed adapter, mode, width or height sets the
// console's display up again; a changed page is put back; otherwise the console goes on where the
// command left the cursor, scrolling first when that is the last row.
#include "support.h"

namespace {

const std::string copied = "        1 file(s) copied";
const std::string confirmation = "Copy C:\\ANSI\\ONE.ANS C:\\OUT.ANS";

class DisplayCheck : public test::ProgramTest {
protected:
    void SetUp() override {
        given_screens({"ONE.ANS"});
        m.set_tail("C:\\ANSI C:\\OUT.ANS");
    }
    // What the listing command does to the display besides listing.
    void listing_command_does(std::function<void(sim::Machine&)> change) {
        m.interpreter = [change](sim::Machine& machine, const std::string& command) {
            sim::run_interpreter_command(machine, command);
            if (command.rfind("DIR", 0) == 0) change(machine);
        };
    }
    void expect_confirmation_on(uint8_t row) {
        EXPECT_EQ(m.video.row_text(row), confirmation);
        EXPECT_EQ(m.video.attribute(row, 0), 0x0A);
    }
};

struct SetUpAgainCase {
    const char* name;
    std::function<void(sim::Machine&)> before;  // the display the program starts on
    std::function<void(sim::Machine&)> change;
    uint8_t rows, font_height;  // the start's, which the console gives back
    uint16_t scan_lines;
    uint8_t page;
};

void vga_in_350_lines(sim::Machine& m) {
    m.video.select_scan_lines(350);
    m.video.set_mode(3);
}

const SetUpAgainCase set_up_again_cases[] = {
    {"adapter_switched_to_monochrome", [](sim::Machine&) {},
     [](sim::Machine& m) {
         m.video.equipment = 0x71;
         m.video.set_mode(7);
     },
     25, 16, 400, 0},
    {"adapter_byte_changed_alone", [](sim::Machine&) {}, [](sim::Machine& m) { m.video.equipment = 0x51; }, 25, 16,
     400, 0},
    {"forty_columns", [](sim::Machine&) {}, [](sim::Machine& m) { m.video.set_mode(1); }, 25, 16, 400, 0},
    {"fifty_rows_loaded_by_the_command", [](sim::Machine&) {},
     [](sim::Machine& m) { m.video.load_font(dos::font_8x8); }, 25, 16, 400, 0},
    {"back_to_28_rows", [](sim::Machine& m) { m.video.load_font(dos::font_8x14); },
     [](sim::Machine& m) { m.video.set_mode(3); }, 28, 14, 400, 0},
    {"back_to_50_rows", [](sim::Machine& m) { m.video.load_font(dos::font_8x8); },
     [](sim::Machine& m) { m.video.set_mode(3); }, 50, 8, 400, 0},
    {"back_to_28_rows_from_50", [](sim::Machine& m) { m.video.load_font(dos::font_8x14); },
     [](sim::Machine& m) { m.video.load_font(dos::font_8x8); }, 28, 14, 400, 0},
    // The command left mode 3 in 350 lines, which a VGA keeps for the next mode set: 28 and 50
    // rows need 400 again.
    {"back_to_28_rows_after_350_lines", [](sim::Machine& m) { m.video.load_font(dos::font_8x14); }, vga_in_350_lines,
     28, 14, 400, 0},
    {"back_to_50_rows_after_350_lines", [](sim::Machine& m) { m.video.load_font(dos::font_8x8); }, vga_in_350_lines,
     50, 8, 400, 0},
    {"back_to_43_rows_on_an_ega",
     [](sim::Machine& m) {
         m.video.adapter = sim::Video::Adapter::ega;
         m.video.set_mode(3);
         m.video.load_font(dos::font_8x8);
     },
     [](sim::Machine& m) { m.video.set_mode(3); }, 43, 8, 350, 0},
    {"back_to_43_rows_on_a_vga",
     [](sim::Machine& m) {
         vga_in_350_lines(m);
         m.video.load_font(dos::font_8x8);
     },
     [](sim::Machine& m) {
         m.video.next_mode_in_350_lines = false;  // the command went back to 400 lines
         m.video.set_mode(3);
     },
     43, 8, 350, 0},
    {"console_page_displayed_again",
     [](sim::Machine& m) {
         m.video.page = 1;
         m.video.cursors[1] = {0, 0};
     },
     [](sim::Machine& m) { m.video.set_mode(1); }, 25, 16, 400, 1},
};

class DisplaySetUpAgain : public DisplayCheck, public ::testing::WithParamInterface<SetUpAgainCase> {};

TEST_P(DisplaySetUpAgain, ClearsTheScreenAndGoesOnAtTheTop) {
    const SetUpAgainCase& c = GetParam();
    c.before(m);
    listing_command_does(c.change);
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(m.video.equipment, 0x61);
    EXPECT_EQ(m.video.mode, 3);
    EXPECT_EQ(m.video.columns, 80);
    EXPECT_EQ(m.video.rows, c.rows);
    EXPECT_EQ(m.video.font_height, c.font_height);
    EXPECT_EQ(m.video.scan_lines, c.scan_lines);
    EXPECT_EQ(m.video.page, c.page);
    // The banner is gone; the copy's message begins at the top, the console's lines follow it.
    EXPECT_EQ(m.video.row_text(0), copied);
    EXPECT_EQ(m.video.row_text(1), "");
    expect_confirmation_on(2);
    EXPECT_EQ(m.files.bytes("C:\\OUT.ANS"), "ONE.ANS");
}

INSTANTIATE_TEST_SUITE_P(Changes, DisplaySetUpAgain, ::testing::ValuesIn(set_up_again_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplayCheck, ChangedPageAloneIsDisplayedAgainAndTheScreenKept) {
    listing_command_does([](sim::Machine& machine) {
        machine.video.page = 2;
        machine.video.cursors[2] = {10, 10};
    });
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(m.video.page, 0);
    EXPECT_EQ(m.video.row_text(1), texts::banner);
    EXPECT_EQ(m.video.row_text(3), copied);  // the console's cursor stayed where the program left it
    EXPECT_EQ(m.video.row_text(4), "");
    expect_confirmation_on(5);
}

TEST_F(DisplayCheck, UsuallyTheConsoleGoesOnWhereTheCommandLeftTheCursor) {
    listing_command_does([](sim::Machine& machine) {
        machine.write_output(sim::Writer::interpreter, "SAID\r\nMORE", 10);
    });
    m.video.cursor_shape = 0x0D0E;
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(m.video.row_text(3), "SAID");
    EXPECT_EQ(m.video.row_text(4), "MORE" + copied);
    EXPECT_EQ(m.video.row_text(5), "");
    expect_confirmation_on(6);
    EXPECT_EQ(m.video.cursor_shape, 0x0D0E);
    EXPECT_EQ(m.video.cursors[0].row, 7);
}

// The listing command leaves the cursor low on the screen, below a row it wrote. On the last row
// the text area scrolls first; on the text area's bottom row the console goes on there. Either way
// the copy's message follows on row 23, and each line end after it scrolls the text area.
struct LeftLowCase {
    const char* name;
    uint8_t cursor_row, written_row;
    uint8_t written_row_at_the_end;  // the last row keeps what it shows
};

const LeftLowCase left_low_cases[] = {
    {"on_the_last_row", 24, 24, 24},
    {"on_the_text_areas_bottom_row", 23, 22, 19},
};

class CursorLeftLow : public DisplayCheck, public ::testing::WithParamInterface<LeftLowCase> {};

TEST_P(CursorLeftLow, IsWhereTheConsoleGoesOn) {
    const LeftLowCase& c = GetParam();
    listing_command_does([c](sim::Machine& machine) {
        machine.video.put_text(c.written_row, 0, "WRITTEN");
        machine.video.cursors[0] = {c.cursor_row, 0};
    });
    EXPECT_EQ(run().status, 0);
    EXPECT_EQ(m.video.row_text(c.written_row_at_the_end), "WRITTEN");
    EXPECT_EQ(m.video.row_text(20), copied);
    EXPECT_EQ(m.video.row_text(21), "");
    expect_confirmation_on(22);
    EXPECT_EQ(m.video.row_text(23), "");
    EXPECT_EQ(m.video.cursors[0].row, 23);
}

INSTANTIATE_TEST_SUITE_P(Rows, CursorLeftLow, ::testing::ValuesIn(left_low_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplayCheck, CursorIsHiddenAgainAfterEachCommand) {
    EXPECT_EQ(run().status, 0);
    std::vector<std::string> shapes = test::calls_of(m, {"set_cursor_shape", "exec"});
    std::vector<std::string> expected = {"set_cursor_shape 2000", "set_cursor_shape 0707", "exec C:\\COMMAND.COM",
                                         "set_cursor_shape 2000", "set_cursor_shape 0707", "exec C:\\COMMAND.COM",
                                         "set_cursor_shape 2000", "set_cursor_shape 0607"};
    EXPECT_EQ(shapes, expected);
}

}  // namespace
