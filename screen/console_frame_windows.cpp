#include "screen/console_frame_windows.h"

CHAR_INFO console_char_info(Cell cell) {
    CHAR_INFO shown{};
    shown.Char.AsciiChar = static_cast<CHAR>(cell.ch);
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
