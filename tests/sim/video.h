// The simulated PC display: text memory in pages of cells, the BIOS video state (mode, columns, rows,
// page, cursor position and shape), BIOS scrolling and teletype output, and the equipment byte.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

inline constexpr uint16_t hidden_cursor = 0x2000;

class Video {
public:
    Video() { set_mode(3); }

    // A VGA shows 400 lines (350 when told before a mode set), an EGA 350; the others answer no
    // 10h 1130h and load no fonts.
    enum class Adapter : uint8_t { vga, ega, plain };
    Adapter adapter = Adapter::vga;

    uint8_t mode = 3, columns = 80, rows = 25, page = 0;
    uint16_t scan_lines = 400;
    uint8_t font_height = 16;
    bool next_mode_in_350_lines = false;  // 10h 1201h BL=30h on a VGA, until 1202h
    bool answers_rows() const { return adapter != Adapter::plain; }
    bool text_mode() const { return mode <= 3 || mode == 7; }
    uint16_t cursor_shape = 0x0607;
    struct Position {
        uint8_t row = 0, column = 0;
    };
    std::array<Position, 8> cursors{};  // one for each page
    uint8_t equipment = 0x61;           // bits 4-5: 10 = 80x25 colour, 11 = monochrome
    std::vector<uint16_t> memory = std::vector<uint16_t>(0x4000, 0x0720);  // 32 KB of text memory

    uint16_t segment() const { return mode == 7 ? 0xB000 : 0xB800; }
    uint16_t page_size() const;  // bytes
    uint16_t page_offset() const { return static_cast<uint16_t>(page * page_size()); }

    // The displayed page.
    uint16_t cell(uint8_t row, uint8_t column) const;
    char character(uint8_t row, uint8_t column) const { return static_cast<char>(cell(row, column) & 0xFF); }
    uint8_t attribute(uint8_t row, uint8_t column) const { return static_cast<uint8_t>(cell(row, column) >> 8); }
    std::string row_text(uint8_t row) const;  // its characters, trailing blanks cut
    void put_text(uint8_t row, uint8_t column, const std::string& text, uint8_t attribute = 0x07);
    Position& cursor() { return cursors[page]; }

    // BIOS services.
    void set_mode(uint8_t mode);  // clears the text memory, the cursors home, 25 rows
    void load_font(uint8_t font);  // 10h 11h: AL=11h 8x14, 12h 8x8; the rows follow the font
    void select_scan_lines(uint16_t lines);  // 10h 12h BL=30h: 350 or 400 on a VGA, else nothing
    // 10h 0Eh: what went through the BIOS teletype, each byte with its colour (BL).
    std::vector<std::pair<uint8_t, uint8_t>> teletyped;
    void scroll_up(uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
    void teletype(uint8_t c);  // 10h 0Eh on the displayed page: keeps the attributes on screen

private:
    uint16_t& at(uint8_t row, uint8_t column);
};

}  // namespace sim
