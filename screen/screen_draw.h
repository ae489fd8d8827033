// Drawing helpers on top of the console: coloured text, runs of a character
// and the double-line main frame. Every coloured print leaves the colours at
// 7 on 0 (light grey on black).
#pragma once
#include <string_view>

#include "screen/palette.h"

// Prints the text, or one character, at the cursor in the attribute.
void colore(const char* text, int attribute);
void colore(char ch, int attribute);
// Prints the bytes at the cursor in the attribute, every one as its glyph
// (cputs_glyphs), so that no byte of a name moves the cursor.
void colore_glyphs(std::string_view text, int attribute);
// Prints the character n times at the cursor in the current attribute.
int rigac(int n, char ch);
// Prints the character n times, each in the attribute.
void rigacol(int n, char ch, int attribute);
// The status bar's ground on row 25 (79 cells, so the screen never
// scrolls), with the cursor left at (2, 25) for its text.
void status_bar();
// Clears the screen, draws the main frame and leaves the cursor where a
// title of the given length stands centred on the title bar.
void tabella(int title_length);

// The pages of a list of names in the main frame (the directory browser,
// the media and a medium's tree): LIST_ROWS names a page from row
// LIST_FIRST_ROW, the cursor's glyph in column 2 before the name.
constexpr int LIST_ROWS = 19;
constexpr int LIST_FIRST_ROW = 5;
// The screen row of the list's name number `index`.
int list_row(int index);
// The pages that `names` names take, one at least.
int list_pages(int names);
// Draws, or blanks, the cursor's glyph before the name number `index`.
void draw_list_cursor(int index);
void erase_list_cursor(int index);

// The program's title, and the main frame with it on the title bar.
extern const char PROGRAM_TITLE[];
void draw_title_frame();
