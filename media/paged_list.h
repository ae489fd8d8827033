// The screens that walk the catalogue's media offline: a paged list of
// names drawn as the directory browser draws a folder (the frame, a label
// and the place shown on row 2, 19 names to a page with the cursor's glyph
// before one, the page and the keys on the status bar), moved with the
// browser's keys.
#pragma once
#include <string>
#include <vector>

// A name of the list, in code page 850, and whether it is a folder (a
// medium counts as one).
struct ListRow {
    std::string name;
    bool folder = false;
};

// Which list is shown: the catalogue's media or a folder of one medium.
enum class ListKind { media, folder };

struct ListScreen {
    ListKind kind = ListKind::media;
    std::string place;   // beside the label: the catalogue folder, or the medium and its folder
    std::vector<ListRow> rows;
    std::string notice;   // on the first row, in place of the names: why there are none
    int page_start = 0;   // index of the name on the page's first row
    int cursor = 0;       // index of the name under the cursor

    int count() const { return static_cast<int>(rows.size()); }
    // Puts the cursor on the name at `index` and shows its page.
    void select(int index);
};

// What a key leaves the screen to do: Enter, Backspace or Esc.
enum class ListStep { enter, up_folder, back };

// The frame, with the label (up to 9 characters) and the place (code page
// 850; its end shown when it is longer than its field) on row 2.
void draw_place_frame(const char* label, const std::string& place);
// The status bar with the page shown ("Pag 1/3") for a page that starts at
// the name number `page_start` of `names`; the cursor left where the hints
// go.
void draw_page_status(int page_start, int names);
// A key named on the status bar (in the key colour), and what it does.
void draw_hint(const char* key, const char* text);

// The screen around the page: the frame, the label and the place, and the
// status bar.
void draw_list_screen(const ListScreen& screen);
// The page: its names (or the notice) and the cursor's glyph.
void draw_list_page(const ListScreen& screen);
// Moves the cursor and turns the pages with the arrows and Page Up and Page
// Down, as the browser does, until Enter, Backspace or Esc; every other key
// does nothing.
ListStep list_keys(ListScreen& screen);
