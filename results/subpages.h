// The page of the results viewer: a medium's rows, sixteen to a sub-page,
// from row 7, turned with the right arrow.
#pragma once
#include <cstddef>
#include <functional>
#include <string_view>

constexpr int PAGE_ROWS = 16;
constexpr int FIRST_ROW = 7;

// Draws sub-page `page` from row FIRST_ROW and gives how many rows it drew;
// sets `more` when rows follow it.
using DrawSubpage = std::function<int(size_t page, bool& more)>;

// Shows sub-page `page` (with the sub-page mark when it is full, blank rows
// below it otherwise) and the next ones with each right arrow while rows
// follow. Returns the key that ended the display, read past its
// extended-key prefix; `page` is then the sub-page that was shown.
int page_through(size_t& page, const DrawSubpage& draw);

// Draws the text on row `row` from column 4, at most 74 bytes, each as its
// glyph, and blanks the rest of the row through column 77.
void draw_row_text(std::string_view text, int row);

// Draws a segment of the matched lines on row `row`: its first 74 shown
// characters (the tree-drawing ones take no column) from column 4, the
// letters A to Z lower-cased when `lower`, and blanks through column 77.
void draw_segment(std::string_view segment, int row, bool lower);

// The last sub-page of a medium of `rows` rows (0 when it has none).
size_t last_subpage(size_t rows);
