#include "results/visual_res.h"

#include <algorithm>
#include <memory>
#include <string>

#include "results/medium_pages.h"
#include "results/result_list.h"
#include "screen/conio.h"
#include "screen/keys.h"
#include "screen/palette.h"
#include "screen/screen_draw.h"

namespace {

// Row 5 from column 23 to the frame: the name field, then the medium's
// number from column 60, or further left when the number would run over the
// frame (more than 9,999 media).
constexpr int NAME_COLUMN = 23;
constexpr int NUMBER_COLUMN = 60;
constexpr int FRAME_COLUMN = 80;
// Switches the viewer between the entries and their paths.
constexpr int KEY_PATHS = 'p';

// Row 5's heading tells which view is shown; both have the same length.
void draw_heading(bool paths) {
    gotoxy(3, 5);
    colore(paths ? "Percorsi trovati: " : "Dettagli ricerca: ", HEADING);
}

void draw_viewer_screen() {
    draw_title_frame();
    status_bar();
    colore("Premi INVIO per una nuova ricerca", STATUS_BAR);
    draw_heading(false);
    gotoxy(2, 6);
    rigac(77, '\xC4');
}

std::string medium_number(int index, int last) {
    return "Supporto " + std::to_string(index + 1) + "/" + std::to_string(last + 1) + " ";
}

// The medium's name and number on row 5. The name field is filled to its
// end, so that no part of a longer name shown before stays behind, and cut
// there, so that a long name neither runs under the number nor wraps onto
// the rule; each byte of it shows as its glyph and none moves the cursor.
// The number takes the width of the last one, so that it stays in place
// and within the frame whatever the medium shown.
void draw_medium_header(const Elemento& medium, int index, int last) {
    std::string number = medium_number(index, last);
    number.resize(medium_number(last, last).size(), ' ');
    const int number_column = std::min(NUMBER_COLUMN, FRAME_COLUMN - static_cast<int>(number.size()));
    std::string field = "Voce trovata in " + medium.supporto + "  ";
    field.resize(static_cast<size_t>(number_column - NAME_COLUMN), ' ');
    gotoxy(NAME_COLUMN, 5);
    cputs_glyphs(field + number);
}

// Clears the page and its sub-page mark; row 7 is drawn over by the next page.
void blank_page() {
    for (int y = 8; y <= 23; ++y) {
        gotoxy(3, y);
        rigac(76, ' ');
    }
}

enum class ViewerKey { previous_medium, next_medium, switch_view, new_search, leave };

// Page Up leads to the next medium, Page Down to the previous one; both
// stop at the ends of the list. 'p' switches between the entries and their
// paths. The keys arrive past their extended-key prefix.
constexpr KeyEntry<ViewerKey> VIEWER_KEYS[] = {
    {keycode::page_down, ViewerKey::previous_medium},
    {keycode::page_up, ViewerKey::next_medium},
    {KEY_PATHS, ViewerKey::switch_view},
    {keycode::enter, ViewerKey::new_search},
    {keycode::esc, ViewerKey::leave},
};

int next_medium(int index, const KeyEntry<ViewerKey>* entry, int last) {
    if (entry && entry->does == ViewerKey::previous_medium) --index;
    if (entry && entry->does == ViewerKey::next_medium) ++index;
    return std::clamp(index, 0, last);
}

}   // namespace

ViewerEnd visual_res(const ResultList& list_res, int last) {
    // counter keeps to the list; an index outside it has nothing to show.
    if (last < 0 || last >= static_cast<int>(list_res.size())) return ViewerEnd::empty;
    draw_viewer_screen();
    int index = last;
    // The view chosen with 'p' and the sub-page shown are kept when the
    // view is switched; any other key shows a medium from its first sub-page.
    bool paths = false;
    size_t page = 0;
    // The places of the medium shown, read from its archive when a view of
    // it is first shown and forgotten when another medium is.
    std::unique_ptr<MediumPages> pages;
    int pages_of = -1;
    for (;;) {
        const Elemento& medium = list_res[static_cast<size_t>(index)];
        draw_medium_header(medium, index, last);
        if (pages_of != index) {
            pages.reset();
            pages = std::make_unique<MediumPages>(medium);
            pages_of = index;
        }
        const SubpageEnd shown = paths                           ? pages->print_paths(page)
                                 : medium.places.archive.empty() ? medium.print(3, 10, page)
                                                                 : pages->print_entries(page);
        blank_page();
        const KeyEntry<ViewerKey>* entry = key_entry(VIEWER_KEYS, shown.key);
        page = 0;
        if (entry && entry->does == ViewerKey::switch_view) {
            paths = !paths;
            page = shown.page;
            draw_heading(paths);
        }
        index = next_medium(index, entry, last);
        if (entry && entry->does == ViewerKey::leave) return ViewerEnd::left;
        if (entry && entry->does == ViewerKey::new_search) return ViewerEnd::new_search;
    }
}
