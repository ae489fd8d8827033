/*
 * Draws a window centred on an 80-by-25 screen: it fills the area with blanks in the fill
 * attribute, frames it with border bytes in WINDOW colour, then writes the title centred on the
 * whole screen's width over the top border, and "[ESC]" just inside the top-left corner.
 */
#include "screen/win.h"

#include <cstring>
#include <string>

#include "screen/conio.h"
#include "screen/palette.h"
#include "screen/screen_draw.h"

namespace {

// Width must be at least 2: both corners are counted.
void border_line(int x0, int y, int width, char left, char right) {
    gotoxy(x0, y);
    std::string line(1, left);
    line.append(static_cast<size_t>(width - 2), '\xC4');
    line += right;
    for (char ch : line) colore(ch, WINDOW);
}

}   // namespace

void win(int width, int height, int fill_attribute, const char* title) {
    // For example, width 40 and height 10 give x0 = 20 and y0 = 7.
    const int x0 = (80 - width) / 2;
    const int y0 = (25 - height) / 2;
    for (int x = x0; x < x0 + width; ++x) {
        for (int y = y0; y < y0 + height; ++y) {
            gotoxy(x, y);
            colore(' ', fill_attribute);
        }
    }
    border_line(x0, y0, width, '\xDA', '\xBF');
    for (int y = y0 + 1; y <= y0 + height - 2; ++y) {
        gotoxy(x0, y);
        colore('\xB3', WINDOW);
        gotoxy(x0 + width - 1, y);
        colore('\xB3', WINDOW);
    }
    border_line(x0, y0 + height - 1, width, '\xC0', '\xD9');
    // A 10-byte title starts at column 35.
    gotoxy((80 - static_cast<int>(std::strlen(title))) / 2, y0);
    colore(title, WINDOW);
    gotoxy(x0 + 1, y0);
    colore("[ESC]", WINDOW);
}
