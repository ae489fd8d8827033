/*
 * Adds colour to the console's prints: set_colours splits an attribute into its two colour calls,
 * and every colore variant restores light grey on black afterwards. tabella draws the 80-column
 * double frame on rows 1 to 24. The list helpers map a name's index onto a row of its page.
 */
#include "screen/screen_draw.h"

#include <algorithm>
#include <cstring>

#include "screen/conio.h"
#include "screen/palette.h"

namespace {

void set_colours(int attribute) {
    // For example, 116 gives foreground 4 and background 7.
    textcolor(attribute - 16 * (attribute / 16));
    textbackground(attribute / 16);
}

void reset_colours() {
    textcolor(PLAIN_FOREGROUND);
    textbackground(PLAIN_BACKGROUND);
}

// One frame row: left glyph, 78 fill glyphs, right glyph.
void frame_row(int row, char left, char fill, char right) {
    gotoxy(1, row);
    cprintf("%c", left);
    rigac(78, fill);
    cprintf("%c", right);
}

}   // namespace

void colore(const char* text, int attribute) {
    set_colours(attribute);
    cprintf("%s", text);
    reset_colours();
}

void colore(char ch, int attribute) {
    set_colours(attribute);
    cprintf("%c", ch);
    reset_colours();
}

void colore_glyphs(std::string_view text, int attribute) {
    set_colours(attribute);
    cputs_glyphs(text);
    reset_colours();
}

int rigac(int n, char ch) {
    for (int i = 0; i < n; ++i) cprintf("%c", ch);
    return 1;
}

void rigacol(int n, char ch, int attribute) {
    for (int i = 0; i < n; ++i) colore(ch, attribute);
}

void status_bar() {
    gotoxy(1, 25);
    rigacol(79, ' ', STATUS_BAR);
    gotoxy(2, 25);
}

void tabella(int title_length) {
    clrscr();
    frame_row(1, '\xC9', '\xCD', '\xBB');
    for (int row = 2; row <= 24; ++row) frame_row(row, '\xBA', ' ', '\xBA');
    // These are drawn after the side rows, so the bottom edge and the title divider replace them
    // on rows 24 and 3.
    frame_row(24, '\xC8', '\xCD', '\xBC');
    frame_row(3, '\xCC', '\xCD', '\xB9');
    // An 18-character title starts at column 31.
    gotoxy((80 - title_length) / 2, 2);
}

const char PROGRAM_TITLE[] = "Ombrev Finder v2.0";

void draw_title_frame() {
    tabella(static_cast<int>(std::strlen(PROGRAM_TITLE)));
    cprintf("%s", PROGRAM_TITLE);
}

// Index 20 falls on the second page, at row 20 % 19 + 5 = 6.
int list_row(int index) { return index % LIST_ROWS + LIST_FIRST_ROW; }

int list_pages(int names) { return std::max(1, (names + LIST_ROWS - 1) / LIST_ROWS); }

void draw_list_cursor(int index) {
    gotoxy(2, list_row(index));
    colore('\x10', POINTER);
}

void erase_list_cursor(int index) {
    gotoxy(2, list_row(index));
    cprintf(" ");
}
