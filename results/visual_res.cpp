#include "results/visual_res.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/folder_index.h"
#include "engine/hit_paths.h"
#include "engine/search_run.h"
#include "media/medium_tree.h"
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
// Opens (apri) the lit hit's folder in its medium's tree.
constexpr int KEY_OPEN_FOLDER = 'a';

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

enum class ViewerKey { previous_medium, next_medium, switch_view, new_search, leave, lit_down, lit_up, open_folder };

// Page Up leads to the next medium, Page Down to the previous one; both
// stop at the ends of the list. 'p' switches between the entries and their
// paths. In the path view the arrows move the lit path over the page and
// 'a' opens its hit's folder; in the entries they show the first sub-page,
// as every other key does. The keys arrive past their extended-key prefix.
constexpr KeyEntry<ViewerKey> VIEWER_KEYS[] = {
    {keycode::page_down, ViewerKey::previous_medium},
    {keycode::page_up, ViewerKey::next_medium},
    {KEY_PATHS, ViewerKey::switch_view},
    {keycode::enter, ViewerKey::new_search},
    {keycode::esc, ViewerKey::leave},
    {keycode::down, ViewerKey::lit_down},
    {keycode::up, ViewerKey::lit_up},
    {KEY_OPEN_FOLDER, ViewerKey::open_folder},
};

bool moves_in_paths(const KeyEntry<ViewerKey>* entry) {
    return entry && (entry->does == ViewerKey::lit_down || entry->does == ViewerKey::lit_up ||
                     entry->does == ViewerKey::open_folder);
}

// The lit row after an arrow: Down from none lights the first, Up the
// last; past an end of the page it wraps round.
int moved_lit(int lit, ViewerKey does, int rows) {
    if (rows <= 0) return -1;
    if (lit < 0) return does == ViewerKey::lit_down ? 0 : rows - 1;
    return (lit + (does == ViewerKey::lit_down ? 1 : rows - 1)) % rows;
}

// Opens the folder of the hit in its medium's tree, the hit under the
// cursor, until Esc, and gives the viewer's screen back as it was; a hit
// with no path (a heading) opens nothing.
void open_hit_folder(FolderIndexes& indexes, const Elemento& medium, const HitPath& hit) {
    std::vector<std::string> folder = hit.has_path ? folder_names(hit.text) : std::vector<std::string>{};
    if (folder.empty() || medium.places.archive.empty()) return;
    const std::string name = std::move(folder.back());
    folder.pop_back();
    const ConsoleCopy viewer = console_copy();
    walk_medium(indexes, ListedArchive{medium.supporto, medium.places.archive}, std::move(folder), name);
    console_put_back(viewer);
}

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
    // The path lit on the page (-1 while none is), and the folder indexes
    // of the media whose hits' folders were opened.
    int lit = -1;
    FolderIndexes indexes(FolderIndex::Spelling::cp850);
    for (;;) {
        const Elemento& medium = list_res[static_cast<size_t>(index)];
        draw_medium_header(medium, index, last);
        if (pages_of != index) {
            pages.reset();
            pages = std::make_unique<MediumPages>(medium);
            pages_of = index;
        }
        const PathsShown path_page = paths ? pages->print_paths(page, lit) : PathsShown{};
        const SubpageEnd shown = paths                           ? path_page.end
                                 : medium.places.archive.empty() ? medium.print(3, 10, page)
                                                                 : pages->print_entries(page);
        blank_page();
        const KeyEntry<ViewerKey>* entry = key_entry(VIEWER_KEYS, shown.key);
        if (paths && moves_in_paths(entry)) {
            page = shown.page;
            lit = path_page.lit;
            if (entry->does == ViewerKey::open_folder) {
                open_hit_folder(indexes, medium, path_page.hit);
            } else {
                lit = moved_lit(lit, entry->does, path_page.rows);
            }
            continue;
        }
        lit = -1;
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
