/*
 * Turns the in-memory console into Windows console cells. console_frame copies every cell and
 * shows control bytes as blanks. control_glyph_cells lists only those cells, each with its code
 * page 850 glyph, to be written over the frame.
 */
#include "screen/console_frame_windows.h"

#include "text/cp850.h"

namespace {

// These are bytes below 0x20 and 0x7F, which the code page would act on instead of drawing.
bool control_byte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

}   // namespace

CHAR_INFO console_char_info(Cell cell) {
    CHAR_INFO shown{};
    shown.Char.AsciiChar = static_cast<CHAR>(control_byte(cell.ch) ? ' ' : cell.ch);
    shown.Attributes = cell.attr;
    return shown;
}

std::vector<CHAR_INFO> console_frame() {
    std::vector<CHAR_INFO> frame;
    frame.reserve(static_cast<size_t>(console_width()) * console_height());
    for (int y = 1; y <= console_height(); ++y) {
        for (int x = 1; x <= console_width(); ++x) frame.push_back(console_char_info(console_cell(x, y)));
    }
    return frame;
}

std::vector<GlyphCell> control_glyph_cells() {
    std::vector<GlyphCell> cells;
    for (int y = 1; y <= console_height(); ++y) {
        for (int x = 1; x <= console_width(); ++x) {
            const unsigned char byte = console_cell(x, y).ch;
            if (!control_byte(byte)) continue;
            const COORD at{static_cast<SHORT>(x - 1), static_cast<SHORT>(y - 1)};
            cells.push_back(GlyphCell{at, static_cast<wchar_t>(cp850_to_unicode(byte))});
        }
    }
    return cells;
}
