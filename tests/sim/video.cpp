// BIOS video behaviour of the simulated display.
#include "sim/video.h"

#include <algorithm>

namespace sim {

uint16_t Video::page_size() const {
    uint32_t bytes = uint32_t{columns} * rows * 2;
    return static_cast<uint16_t>((bytes + 0x7FF) & ~uint32_t{0x7FF});  // 80x25: 4 KB, 40x25: 2 KB
}

uint16_t& Video::at(uint8_t row, uint8_t column) {
    return memory[(page_offset() / 2 + uint32_t{row} * columns + column) % memory.size()];
}

uint16_t Video::cell(uint8_t row, uint8_t column) const {
    return memory[(page_offset() / 2 + uint32_t{row} * columns + column) % memory.size()];
}

std::string Video::row_text(uint8_t row) const {
    std::string s;
    for (uint8_t c = 0; c < columns; ++c) s += character(row, c);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

void Video::put_text(uint8_t row, uint8_t column, const std::string& text, uint8_t attribute) {
    for (char ch : text) at(row, column++) = static_cast<uint16_t>(attribute << 8 | static_cast<uint8_t>(ch));
}

void Video::set_mode(uint8_t new_mode) {
    mode = new_mode;
    columns = (mode <= 1 || mode == 4 || mode == 5 || mode == 0x0D || mode == 0x13) ? 40 : 80;
    rows = 25;
    scan_lines = adapter == Adapter::vga && !next_mode_in_350_lines ? 400 : 350;
    font_height = scan_lines == 400 ? 16 : 14;
    page = 0;
    cursors = {};
    cursor_shape = mode == 7 ? 0x0B0C : 0x0607;
    std::fill(memory.begin(), memory.end(), 0x0720);
}

void Video::load_font(uint8_t font) {
    if (adapter == Adapter::plain || (font != 0x11 && font != 0x12)) return;
    font_height = font == 0x11 ? 14 : 8;
    rows = static_cast<uint8_t>(scan_lines / font_height);
}

void Video::select_scan_lines(uint16_t lines) {
    if (adapter == Adapter::vga && (lines == 350 || lines == 400)) next_mode_in_350_lines = lines == 350;
}

void Video::scroll_up(uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    bottom = std::min<uint8_t>(bottom, static_cast<uint8_t>(rows - 1));
    right = std::min<uint8_t>(right, static_cast<uint8_t>(columns - 1));
    for (uint8_t r = top; r < bottom; ++r)
        for (uint8_t c = left; c <= right; ++c) at(r, c) = at(static_cast<uint8_t>(r + 1), c);
    for (uint8_t c = left; c <= right; ++c) at(bottom, c) = static_cast<uint16_t>(attribute << 8 | ' ');
}

void Video::teletype(uint8_t c) {
    Position& p = cursor();
    auto line_feed = [&] {
        if (p.row + 1 >= rows) {
            scroll_up(0x07, 0, 0, static_cast<uint8_t>(rows - 1), static_cast<uint8_t>(columns - 1));
        } else {
            ++p.row;
        }
    };
    switch (c) {
    case '\r': p.column = 0; return;
    case '\n': line_feed(); return;
    case 0x07: return;
    case 0x08:
        if (p.column) --p.column;
        return;
    default: break;
    }
    if (p.row >= rows) p.row = static_cast<uint8_t>(rows - 1);
    uint16_t& cell = at(p.row, std::min<uint8_t>(p.column, static_cast<uint8_t>(columns - 1)));
    cell = static_cast<uint16_t>((cell & 0xFF00) | c);
    if (++p.column >= columns) {
        p.column = 0;
        line_feed();
    }
}

}  // namespace sim
