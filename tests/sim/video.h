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

    uint8_t mode = 3, columns = 80, rows = 25, page = 0;
    bool answers_rows = true;           // 10h 1130h answers: an EGA or later
    uint8_t rows_with_8x8_font = 50;    // 43 on an EGA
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
    void load_8x8_font();
    void scroll_up(uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
    void teletype(uint8_t c);  // 10h 0Eh on the displayed page: keeps the attributes on screen

private:
    uint16_t& at(uint8_t row, uint8_t column);
};

}  // namespace sim
