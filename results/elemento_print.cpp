#include <algorithm>
#include <string_view>

#include "results/elemento.h"
#include "results/medium_pages.h"
#include "results/subpages.h"
#include "screen/conio.h"

namespace {

// The position of segment `n` (from 0) in the text, or its end.
size_t segment_start(std::string_view text, size_t n) {
    size_t p = 0;
    for (; n > 0 && p < text.size(); --n) {
        const size_t colon = text.find(':', p);
        p = colon == std::string_view::npos ? text.size() : colon + 1;
    }
    return p;
}

// Draws the segments that follow position p, at most a page of them. Text
// after the last colon is no segment and shows nothing.
DrawnSubpage draw_page(std::string_view text, size_t p) {
    int rows = 0;
    while (p < text.size() && rows < PAGE_ROWS) {
        const size_t colon = text.find(':', p);
        if (colon == std::string_view::npos) {
            p = text.size();
            break;
        }
        draw_segment(text.substr(p, colon - p), FIRST_ROW + rows, false);
        ++rows;
        p = colon + 1;
    }
    return DrawnSubpage{rows, p < text.size()};
}

}   // namespace

int Elemento::print(int x, int y) const { return print(x, y, 0).key; }

SubpageEnd Elemento::print(int x, int y, size_t page) const {
    gotoxy(x, y);
    if (!places.archive.empty() || !places.read_whole) return MediumPages(*this).print_entries(page);
    const std::string_view text = righe;
    page = std::min(page, last_subpage(static_cast<size_t>(std::count(text.begin(), text.end(), ':'))));
    return page_through(page, [text](size_t shown) { return draw_page(text, segment_start(text, shown * PAGE_ROWS)); });
}
