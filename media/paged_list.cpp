#include "media/paged_list.h"

#include <algorithm>
#include <string_view>

#include "screen/conio.h"
#include "screen/keys.h"
#include "screen/palette.h"
#include "screen/screen_draw.h"

namespace {

// The columns a name and the place may take, up to the frame's right side.
constexpr int NAME_COLUMN = 3;
constexpr int NAME_FIELD = 77;
constexpr int PLACE_COLUMN = 13;
constexpr int PLACE_FIELD = 67;
// Behind the page text, room for "Pag 9999/9999".
constexpr int HINTS_COLUMN = 16;

int last(const ListScreen& screen) { return screen.count() - 1; }

// Prints the text cut to its field, every byte as its glyph: no byte of a
// name moves the cursor or reaches the terminal as a control.
void draw_field(std::string_view text, int field, int attribute) {
    colore_glyphs(text.substr(0, static_cast<size_t>(field)), attribute);
}

// A place longer than its field shows its end, where the folder shown is.
std::string shown_place(const std::string& place) {
    if (place.size() <= static_cast<size_t>(PLACE_FIELD)) return place;
    return "..." + place.substr(place.size() - (PLACE_FIELD - 3));
}

void draw_status(const ListScreen& screen) {
    draw_page_status(screen.page_start, screen.count());
    if (screen.kind == ListKind::media) {
        draw_hint("INVIO", " apre il supporto - ");
        draw_hint("ESC", " torna alla ricerca");
    } else {
        draw_hint("INVIO", " entra - ");
        draw_hint("BACKSPACE", " cartella superiore - ");
        draw_hint("ESC", " indietro");
    }
}

void erase_glyph(const ListScreen& screen) { erase_list_cursor(screen.cursor); }

// Past the page's last name the cursor wraps to its first, before the
// first to the last.
void keep_cursor_on_page(ListScreen& screen) {
    const int page_last = std::min(screen.page_start + LIST_ROWS - 1, last(screen));
    if (screen.cursor > page_last) screen.cursor = screen.page_start;
    if (screen.cursor < screen.page_start) screen.cursor = std::max(page_last, screen.page_start);
}

enum class Move { stay, redraw, step };

struct KeyAnswer {
    Move move = Move::stay;
    ListStep step = ListStep::back;
};

// The arrows and page keys move only when there are two names or more.
KeyAnswer cursor_by(ListScreen& screen, int rows) {
    if (screen.count() >= 2) {
        erase_glyph(screen);
        screen.cursor += rows;
        keep_cursor_on_page(screen);
    }
    return {};
}

KeyAnswer cursor_down(ListScreen& screen) { return cursor_by(screen, 1); }
KeyAnswer cursor_up(ListScreen& screen) { return cursor_by(screen, -1); }

// A page key puts the cursor on the page's first name.
KeyAnswer turn_page(ListScreen& screen, int pages) {
    const int start = screen.page_start + pages * LIST_ROWS;
    if (screen.count() >= 2 && start >= 0 && start <= last(screen)) screen.page_start = start;
    if (screen.count() >= 2 && start < 0) screen.page_start = 0;
    screen.cursor = screen.page_start;
    return {Move::redraw};
}

KeyAnswer page_down(ListScreen& screen) { return turn_page(screen, 1); }
KeyAnswer page_up(ListScreen& screen) { return turn_page(screen, -1); }
KeyAnswer enter(ListScreen&) { return {Move::step, ListStep::enter}; }
KeyAnswer up_folder(ListScreen&) { return {Move::step, ListStep::up_folder}; }
KeyAnswer back(ListScreen&) { return {Move::step, ListStep::back}; }

constexpr KeyEntry<KeyAnswer (*)(ListScreen&)> LIST_KEYS[] = {
    {keycode::down, cursor_down}, {keycode::up, cursor_up}, {keycode::page_down, page_down},
    {keycode::page_up, page_up},  {keycode::enter, enter},  {keycode::backspace, up_folder},
    {keycode::esc, back},
};

}   // namespace

void ListScreen::select(int index) {
    cursor = std::clamp(index, 0, std::max(0, count() - 1));
    page_start = cursor / LIST_ROWS * LIST_ROWS;
}

void draw_place_frame(const char* label, const std::string& place) {
    tabella(0);
    gotoxy(3, 2);
    colore(label, BROWSER_LABEL);
    gotoxy(PLACE_COLUMN, 2);
    draw_field(shown_place(place), PLACE_FIELD, BROWSER_FOLDER);
}

void draw_page_status(int page_start, int names) {
    status_bar();
    cprintf("Pag %d/%d", page_start / LIST_ROWS + 1, list_pages(names));
    gotoxy(HINTS_COLUMN, 25);
}

void draw_hint(const char* key, const char* text) {
    colore(key, KEY_MARK);
    colore(text, STATUS_BAR);
}

void draw_list_screen(const ListScreen& screen) {
    draw_place_frame(screen.kind == ListKind::media ? "Catalogo:" : "Supporto:", screen.place);
    draw_status(screen);
}

void draw_list_page(const ListScreen& screen) {
    if (!screen.notice.empty()) {
        gotoxy(NAME_COLUMN, LIST_FIRST_ROW);
        draw_field(screen.notice, NAME_FIELD, PLAIN);
    }
    for (int k = screen.page_start; k < screen.count() && k < screen.page_start + LIST_ROWS; ++k) {
        const ListRow& row = screen.rows[static_cast<size_t>(k)];
        gotoxy(NAME_COLUMN, list_row(k));
        draw_field(row.name, NAME_FIELD, row.folder ? FOLDER : PLAIN);
    }
    draw_list_cursor(screen.cursor);
}

ListStep list_keys(ListScreen& screen) {
    for (;;) {
        draw_list_page(screen);
        const KeyEntry<KeyAnswer (*)(ListScreen&)>* entry = key_entry(LIST_KEYS, cgetch());
        if (!entry) continue;
        const KeyAnswer answer = entry->does(screen);
        if (answer.move == Move::step) return answer.step;
        if (answer.move == Move::redraw) draw_list_screen(screen);
    }
}
