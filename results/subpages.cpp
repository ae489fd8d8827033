#include "results/subpages.h"

#include "engine/scan_text.h"
#include "screen/conio.h"
#include "screen/keys.h"
#include "screen/palette.h"
#include "screen/screen_draw.h"

namespace {

constexpr int LAST_BLANKED_ROW = 23;
constexpr int FIRST_COLUMN = 4;
constexpr int ROW_WIDTH = 74;    // columns 4 to 77
constexpr int PAGE_WIDTH = 75;   // columns 4 to 78, when rows are cleared

// Tree-drawing characters that a row never shows and that take no column.
// The colon also ends a segment.
constexpr std::string_view HIDDEN = "-\\/:*?<>|+";

bool is_hidden(char c) { return HIDDEN.find(c) != std::string_view::npos; }

// The bytes that would move the console's cursor instead of drawing
// something show as a blank, so that every character keeps its column.
char glyph(char c) {
    switch (c) {
    case '\n':
    case '\r':
    case '\b':
    case '\t':
    case '\a':
        return ' ';
    default:
        return c;
    }
}

void draw_subpage_mark() {
    gotoxy(3, 23);
    colore("   \x1F          \x1F ->", PAGE_MARK);
    gotoxy(45, 25);
    colore("Premi -> per le sottopagine", STATUS_BAR);
}

// Clears the rows below a short page, the sub-page mark's row included.
void blank_rows_from(int row) {
    for (int y = row; y <= LAST_BLANKED_ROW; ++y) {
        gotoxy(FIRST_COLUMN, y);
        rigac(PAGE_WIDTH, ' ');
    }
}

// One key; an extended key's prefix is read past to the code behind it.
int read_key() {
    int key = cgetch();
    while (key == keycode::prefix_extended || key == keycode::prefix_function) key = cgetch();
    return key;
}

}   // namespace

void draw_segment(std::string_view segment, int row, bool lower) {
    gotoxy(FIRST_COLUMN, row);
    int shown = 0;
    for (char c : segment) {
        if (is_hidden(c)) continue;
        cprintf("%c", glyph(lower ? static_cast<char>(fold_byte(static_cast<unsigned char>(c))) : c));
        if (++shown == ROW_WIDTH) return;
    }
    rigac(ROW_WIDTH - shown, ' ');
}

SubpageEnd page_through(size_t page, const DrawSubpage& draw) {
    for (;;) {
        const DrawnSubpage drawn = draw(page);
        if (drawn.rows == PAGE_ROWS) {
            draw_subpage_mark();
        } else {
            blank_rows_from(FIRST_ROW + drawn.rows);
        }
        const int key = read_key();
        if (key != keycode::right || !drawn.more) return SubpageEnd{key, page};
        ++page;
    }
}

void draw_row_text(std::string_view text, int row, int attribute) {
    gotoxy(FIRST_COLUMN, row);
    text = text.substr(0, ROW_WIDTH);
    colore_glyphs(text, attribute);
    rigacol(ROW_WIDTH - static_cast<int>(text.size()), ' ', attribute);
}

size_t last_subpage(size_t rows) { return rows == 0 ? 0 : (rows - 1) / PAGE_ROWS; }
