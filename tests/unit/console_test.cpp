// The console: lines written into text memory in colour with wrapping and scrolling above the kept
// last row, the hidden cursor, and plain CR LF lines when standard output is not the console.
#include "support.h"
#include "system/console.h"

namespace {

class Console : public test::ProgramTest {
protected:
    // Prints each text as one line, in the colour given, on the machine as it stands.
    void print(const std::vector<std::string>& lines, uint8_t colour = 7) {
        sim::RunResult r = run_step_reporting_failure([&] {
            console::set_colour(colour);
            for (const std::string& l : lines) console::print_line(l.data(), static_cast<uint16_t>(l.size()));
        });
        EXPECT_EQ(r.status, -1);
    }
    void fill_screen() {
        for (uint8_t row = 0; row < m.video.rows; ++row) m.video.put_text(row, 0, "ROW " + std::to_string(row));
    }
    std::pair<int, int> cursor() const { return {m.video.cursors[m.video.page].row, m.video.cursors[m.video.page].column}; }
};

TEST_F(Console, ByteAfterTheLastColumnGoesToTheNextRow) {
    print({std::string(85, 'A')});
    EXPECT_EQ(m.video.row_text(0), std::string(80, 'A'));
    EXPECT_EQ(m.video.row_text(1), std::string(5, 'A'));
    EXPECT_EQ(cursor(), std::make_pair(2, 0));
}

TEST_F(Console, ExactlyFullRowLeavesNoEmptyRowAfterIt) {
    m.video.cursors[0] = {3, 70};
    print({std::string(10, 'A'), "NEXT"});
    EXPECT_EQ(m.video.row_text(3), std::string(70, ' ') + std::string(10, 'A'));
    EXPECT_EQ(m.video.row_text(4), "NEXT");
    EXPECT_EQ(cursor(), std::make_pair(5, 0));
}

TEST_F(Console, CarriageReturnAndLineFeedInsideATextEachEndARow) {
    print({"AB\rCD\nEF\r\nGH"});
    EXPECT_EQ(m.video.row_text(0), "AB");
    EXPECT_EQ(m.video.row_text(1), "CD");
    EXPECT_EQ(m.video.row_text(2), "EF");
    EXPECT_EQ(m.video.row_text(3), "");
    EXPECT_EQ(m.video.row_text(4), "GH");
    EXPECT_EQ(cursor(), std::make_pair(5, 0));
}

TEST_F(Console, ColourNumbersBecomeForegroundAndBlinkBits) {
    const std::pair<uint8_t, uint8_t> colours[] = {{0, 0x00}, {3, 0x03}, {7, 0x07}, {10, 0x0A}, {13, 0x0D},
                                                   {15, 0x0F}, {16, 0x80}, {29, 0x8D}, {31, 0x8F}};
    for (auto [colour, attribute] : colours) {
        m = sim::Machine();
        print({"X"}, colour);
        EXPECT_EQ(m.video.cell(0, 0), attribute << 8 | 'X') << "colour " << int(colour);
    }
}

// The text area is every row but the last; the last row keeps what it shows.
struct ScrollCase {
    const char* name;
    sim::Video::Adapter adapter;
    uint8_t font;  // loaded after the mode set; 0 for none
};

class ConsoleScrolling : public Console, public ::testing::WithParamInterface<ScrollCase> {
protected:
    void SetUp() override {
        m.video.adapter = GetParam().adapter;
        m.video.set_mode(3);
        if (GetParam().font) m.video.load_font(GetParam().font);
        fill_screen();
    }
    uint8_t last() const { return static_cast<uint8_t>(m.video.rows - 1); }
};

TEST_P(ConsoleScrolling, LineEndOnTheBottomRowScrollsTheTextAreaAndKeepsTheLastRow) {
    uint8_t bottom = static_cast<uint8_t>(last() - 1);
    m.video.cursors[0] = {bottom, 0};
    print({"ONE", "TWO"}, 13);
    EXPECT_EQ(m.video.row_text(0), "ROW 2");
    EXPECT_EQ(m.video.row_text(bottom - 2), "ONE " + std::to_string(bottom));  // written over "ROW n"
    EXPECT_EQ(m.video.row_text(bottom - 1), "TWO");
    EXPECT_EQ(m.video.row_text(bottom), "");
    EXPECT_EQ(m.video.attribute(bottom, 0), 0x0D);  // the new bottom row is blank in the current colours
    EXPECT_EQ(m.video.row_text(last()), "ROW " + std::to_string(last()));
    EXPECT_EQ(cursor(), std::make_pair(int(bottom), 0));
}

TEST_P(ConsoleScrolling, StartOnTheLastRowScrollsFirstAndWritesAboveIt) {
    m.video.cursors[0] = {last(), 12};
    print({"FIRST"});
    uint8_t bottom = static_cast<uint8_t>(last() - 1);
    EXPECT_EQ(m.video.row_text(bottom - 1), "FIRST");
    EXPECT_EQ(m.video.row_text(bottom - 2), "ROW " + std::to_string(bottom));
    EXPECT_EQ(m.video.row_text(last()), "ROW " + std::to_string(last()));
    EXPECT_EQ(cursor(), std::make_pair(int(bottom), 0));
}

TEST_P(ConsoleScrolling, WrapOnTheBottomRowScrollsToo) {
    uint8_t bottom = static_cast<uint8_t>(last() - 1);
    m.video.cursors[0] = {bottom, 78};
    print({"ABCD"});
    std::string first = "ROW " + std::to_string(bottom);
    first.resize(78, ' ');
    EXPECT_EQ(m.video.row_text(bottom - 2), first + "AB");
    EXPECT_EQ(m.video.row_text(bottom - 1), "CD");
    EXPECT_EQ(m.video.row_text(last()), "ROW " + std::to_string(last()));
}

const ScrollCase scroll_cases[] = {
    {"rows_25", sim::Video::Adapter::vga, 0},
    {"rows_28", sim::Video::Adapter::vga, dos::font_8x14},
    {"rows_43", sim::Video::Adapter::ega, dos::font_8x8},
    {"rows_50", sim::Video::Adapter::vga, dos::font_8x8},
    {"bios_without_row_count", sim::Video::Adapter::plain, 0},
};
INSTANTIATE_TEST_SUITE_P(Sizes, ConsoleScrolling, ::testing::ValuesIn(scroll_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Console, FortyColumnModeWrapsAtColumnForty) {
    m.video.set_mode(1);
    print({std::string(45, 'W')});
    EXPECT_EQ(m.video.row_text(0), std::string(40, 'W'));
    EXPECT_EQ(m.video.row_text(1), std::string(5, 'W'));
}

TEST_F(Console, DisplayedPageIsTheOneWrittenTo) {
    m.video.page = 1;
    m.video.cursors[1] = {2, 0};
    print({"PAGE ONE"});
    EXPECT_EQ(m.video.row_text(2), "PAGE ONE");
    m.video.page = 0;
    EXPECT_EQ(m.video.row_text(2), "");
}

// Page 1 of modes whose pages are not 4 KB long, text or graphics: the text lands on the page that
// is shown, wherever the BIOS says that page begins.
struct PageCase {
    const char* name;
    sim::Video::Adapter adapter;
    uint8_t mode, font;  // font 0: the mode's own
};

const PageCase page_cases[] = {
    {"columns_40", sim::Video::Adapter::vga, 1, 0},
    {"rows_43", sim::Video::Adapter::ega, 3, dos::font_8x8},
    {"rows_50", sim::Video::Adapter::vga, 3, dos::font_8x8},
    {"graphics_mode_0dh", sim::Video::Adapter::vga, 0x0D, 0},
    {"graphics_mode_10h", sim::Video::Adapter::ega, 0x10, 0},
};

class ConsolePages : public Console, public ::testing::WithParamInterface<PageCase> {};

TEST_P(ConsolePages, SecondPageIsTheOneWrittenTo) {
    const PageCase& c = GetParam();
    m.video.adapter = c.adapter;
    m.video.set_mode(c.mode);
    if (c.font) m.video.load_font(c.font);
    m.video.page = 1;
    m.video.cursors[1] = {2, 0};
    print({"PAGE ONE"}, 10);
    if (m.video.text_mode()) {
        EXPECT_NE(m.video.page_offset(), 0x1000);  // a page that is not 4 KB long
        EXPECT_EQ(m.video.row_text(2), "PAGE ONE");
        EXPECT_EQ(m.video.attribute(2, 0), 0x0A);
        EXPECT_EQ(cursor(), std::make_pair(3, 0));
        m.video.page = 0;
        for (uint8_t row = 0; row < m.video.rows; ++row) EXPECT_EQ(m.video.row_text(row), "") << "page 0, row " << int(row);
    } else {
        std::vector<std::string> calls = test::arguments_of(m, "teletype");
        ASSERT_EQ(calls.size(), 10u);  // the text, CR and LF
        for (const std::string& call : calls) EXPECT_EQ(call.substr(2, 2), "01") << call;
        EXPECT_EQ(calls[0], "P 01 0A");
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ConsolePages, ::testing::ValuesIn(page_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// While a command runs the cursor is a one-line underline on the last line of an 8-line cell, or
// on line 12 of the 14-line cells of the 25-row monochrome mode.
struct CommandCursorCase {
    const char* name;
    uint8_t mode, font;  // font 0: the mode's own
    sim::Video::Adapter adapter;
    uint16_t shape;
};

const CommandCursorCase command_cursor_cases[] = {
    {"colour_25_rows", 3, 0, sim::Video::Adapter::vga, 0x0707},
    {"colour_50_rows", 3, dos::font_8x8, sim::Video::Adapter::vga, 0x0707},
    {"monochrome_25_rows", 7, 0, sim::Video::Adapter::plain, 0x0C0C},
    {"monochrome_25_rows_on_a_vga", 7, 0, sim::Video::Adapter::vga, 0x0C0C},
    {"monochrome_50_rows_on_a_vga", 7, dos::font_8x8, sim::Video::Adapter::vga, 0x0707},
    {"monochrome_43_rows_on_an_ega", 7, dos::font_8x8, sim::Video::Adapter::ega, 0x0707},
};

class CommandCursor : public Console, public ::testing::WithParamInterface<CommandCursorCase> {};

TEST_P(CommandCursor, IsAnUnderlineInsideTheCell) {
    const CommandCursorCase& c = GetParam();
    m.video.adapter = c.adapter;
    m.video.set_mode(c.mode);
    if (c.font) m.video.load_font(c.font);
    if (c.mode == 7) m.video.equipment = 0x71;
    sim::RunResult r = run_step_reporting_failure([] {
        console::print_line("TEXT", 4);
        console::show_cursor_for_command();
    });
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(m.video.row_text(0), "TEXT");  // the machine flags a cell written at the wrong segment
    EXPECT_EQ(m.video.cursor_shape, c.shape);
    EXPECT_EQ(cursor(), std::make_pair(1, 0));
}

INSTANTIATE_TEST_SUITE_P(Modes, CommandCursor, ::testing::ValuesIn(command_cursor_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A graphics mode shows no text cells: the lines go through the BIOS teletype in the foreground
// colour (its blink bit would draw with XOR), the line ends as CR LF, and the BIOS keeps the cursor.
class GraphicsMode : public Console, public ::testing::WithParamInterface<uint8_t> {
protected:
    std::string teletyped() const {
        std::string out;
        for (auto [c, colour] : m.video.teletyped) out += static_cast<char>(c);
        return out;
    }
    std::vector<uint8_t> colours_of(char c) const {
        std::vector<uint8_t> out;
        for (auto [ch, colour] : m.video.teletyped)
            if (ch == static_cast<uint8_t>(c)) out.push_back(colour);
        return out;
    }
};

TEST_P(GraphicsMode, LinesGoThroughTheBiosTeletype) {
    m.video.set_mode(GetParam());
    m.video.cursors[0] = {3, 0};
    sim::RunResult r = run_step_reporting_failure([] {
        console::set_colour(13);
        console::print_line("MAGENTA", 7);
        console::set_colour(26);  // light green, blinking
        console::print_line("GR\nEEN", 6);
        console::show_cursor_for_command();
    });
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(teletyped(), "MAGENTA\r\nGR\r\nEEN\r\n");
    EXPECT_EQ(colours_of('M'), std::vector<uint8_t>{0x0D});
    EXPECT_EQ(colours_of('R'), std::vector<uint8_t>{0x0A});
    EXPECT_EQ(m.faults.count("put_cell"), 0u);
    EXPECT_EQ(m.faults.count("scroll_up"), 0u);
    EXPECT_EQ(m.faults.count("set_cursor_position"), 0u);  // the teletype's cursor is left where it is
    EXPECT_EQ(cursor(), std::make_pair(6, 0));
}

INSTANTIATE_TEST_SUITE_P(Modes, GraphicsMode, ::testing::Values(0x04, 0x06, 0x0D, 0x12, 0x13),
                         [](const auto& info) { return "mode_" + std::to_string(info.param); });

TEST_F(Console, CursorIsHiddenWhileWritingAndPutBackWithItsStartShape) {
    m.video.cursor_shape = 0x0E0F;
    m.video.cursors[0] = {4, 7};
    sim::RunResult r = run_step_reporting_failure([this] {
        console::print_line("ONE", 3);
        EXPECT_EQ(m.video.cursor_shape, sim::hidden_cursor);
        EXPECT_EQ(cursor(), std::make_pair(5, 0));  // moved along at every line end
        console::print_line("TWO", 3);
        console::put_cursor_back();
    });
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(m.video.row_text(4), "       ONE");
    EXPECT_EQ(m.video.cursor_shape, 0x0E0F);
    EXPECT_EQ(cursor(), std::make_pair(6, 0));
    // Hidden before the first cell is written.
    std::vector<std::string> calls = m.faults.names();
    auto hide = std::find(calls.begin(), calls.end(), "set_cursor_shape");
    auto first_cell = std::find(calls.begin(), calls.end(), "put_cell");
    EXPECT_LT(hide - calls.begin(), first_cell - calls.begin());
}

TEST_F(Console, CursorIsLeftAloneWhenNothingWasWritten) {
    m.video.cursor_shape = 0x0E0F;
    m.video.cursors[0] = {4, 7};
    EXPECT_EQ(run_step_reporting_failure([] { console::put_cursor_back(); }).status, -1);
    EXPECT_EQ(m.video.cursor_shape, 0x0E0F);
    EXPECT_EQ(cursor(), std::make_pair(4, 7));
}

// Standard output is the console only as a character device flagged console input or output.
struct DeviceCase {
    const char* name;
    sim::Device device;
    uint8_t drive;  // of a file
    bool console;
};

class ConsoleKind : public Console, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(ConsoleKind, OnlyTheConsoleDeviceGetsCellsAndEveryOtherGetsPlainLines) {
    const DeviceCase& c = GetParam();
    m.stdout_device = c.device;
    m.files.drives.insert(c.drive);
    m.files.current_drive = c.drive;
    print({"AB\rCD", std::string(100, 'L')}, 13);
    if (c.console) {
        EXPECT_EQ(program_output(), "");
        EXPECT_EQ(m.video.row_text(0), "AB");
    } else {
        // A closed handle 1 takes the bytes nowhere, but they are still written through 40h.
        std::string plain = "AB\r\nCD\r\n" + std::string(100, 'L') + "\r\n";
        EXPECT_EQ(program_output(), c.device == sim::Device::closed ? "" : plain);
        EXPECT_GE(m.faults.count("write_stdout"), 2u);
        EXPECT_EQ(m.faults.count("put_cell"), 0u);
        EXPECT_EQ(m.faults.count("set_cursor_shape") + m.faults.count("set_cursor_position") +
                      m.faults.count("scroll_up"),
                  0u);
    }
}

const DeviceCase device_cases[] = {
    {"console", sim::Device::console, 2, true},
    {"console_input_only", sim::Device::console_input_only, 2, true},
    {"console_output_only", sim::Device::console_output_only, 2, true},
    {"file_on_drive_a", sim::Device::file, 0, false},
    {"file_on_drive_c", sim::Device::file, 2, false},
    {"file_on_drive_d", sim::Device::file, 3, false},  // the drive bits look like console bits
    {"nul", sim::Device::nul, 2, false},
    {"printer", sim::Device::printer, 2, false},
    {"closed_handle", sim::Device::closed, 2, false},
};
INSTANTIATE_TEST_SUITE_P(Devices, ConsoleKind, ::testing::ValuesIn(device_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
