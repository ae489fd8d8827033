// The page of the results viewer: a medium's rows, sixteen to a sub-page,
// from row 7, turned with the right arrow.
#pragma once
#include <cstddef>
#include <functional>
#include <string_view>

#include "screen/palette.h"

constexpr int PAGE_ROWS = 16;
constexpr int FIRST_ROW = 7;

// What drawing a sub-page gave: the rows drawn, and whether rows follow.
struct DrawnSubpage {
    int rows = 0;
    bool more = false;
};

// Draws sub-page `page` from row FIRST_ROW.
using DrawSubpage = std::function<DrawnSubpage(size_t page)>;

// How a display of sub-pages ended: the key the user pressed, read past its
// extended-key prefix, and the sub-page shown when it came.
struct SubpageEnd {
    int key = 0;
    size_t page = 0;
};

// Shows sub-page `page` (with the sub-page mark when it is full, blank rows
// below it otherwise) and the next ones with each right arrow while rows
// follow, until another key.
SubpageEnd page_through(size_t page, const DrawSubpage& draw);

// Draws the text on row `row` from column 4, at most 74 bytes, each as its
// glyph, and blanks the rest of the row through column 77, all in the
// attribute.
void draw_row_text(std::string_view text, int row, int attribute = PLAIN);

// Draws a segment of the matched lines on row `row`: its first 74 shown
// characters (the tree-drawing ones take no column) from column 4, the
// letters A to Z lower-cased when `lower`, and blanks through column 77.
void draw_segment(std::string_view segment, int row, bool lower);

// The last sub-page of a medium of `rows` rows (0 when it has none).
size_t last_subpage(size_t rows);
