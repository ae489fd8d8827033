#include "browser/browse.h"

#include <algorithm>
#include <vector>

#include "browser/help_window.h"
#include "browser/listing.h"
#include "platform/folders.h"
#include "screen/conio.h"
#include "screen/keys.h"
#include "screen/line_input.h"
#include "screen/palette.h"
#include "screen/screen_draw.h"
#include "shell/shell.h"
#include "text/cp850.h"
#include "text/messages.h"

namespace {

constexpr int PAGE_ROWS = 19;
constexpr int FIRST_ROW = 5;

constexpr int KEY_CHOOSE_FOLDER = '.';
constexpr int KEY_TYPE_PATH = '\\';
constexpr int KEY_ALL = '*';
constexpr int KEY_HELP = '?';
constexpr int KEY_LONG_NAMES = 'l';
constexpr int KEY_RELIST = 'r';

// A typed path echoes in the folder's place on row 2, from column 12 to
// the frame, and scrolls there when it is longer.
constexpr size_t TYPED_PATH_MAX = 4096;
constexpr int TYPED_PATH_FIELD = 67;

struct Browser {
    std::vector<std::string> entries;   // code page 850 names
    ListingMode mode = ListingMode::normal;
    int page_start = 0;   // index of the entry on the page's first row
    int cursor = 0;       // index of the selected entry

    int count() const { return static_cast<int>(entries.size()); }
    int last() const { return count() - 1; }
};

int page_row(int index) { return index % PAGE_ROWS + FIRST_ROW; }

int page_count(int entries) { return std::max(1, (entries + PAGE_ROWS - 1) / PAGE_ROWS); }

// The columns that an entry and the folder shown may take, up to the
// frame's right side.
constexpr int ENTRY_FIELD = 77;
constexpr int DIRECTORY_FIELD = 68;

// Prints a name cut to its field. The bytes that the console would act on
// (line ends, tab, backspace, bell) are shown as '?', so that a name never
// moves the cursor or lands outside its field.
void colore_field(const std::string& text, int field, int attribute) {
    std::string shown = text.substr(0, static_cast<size_t>(field));
    std::replace_if(
        shown.begin(), shown.end(),
        [](char c) { return c == '\n' || c == '\r' || c == '\t' || c == '\b' || c == '\a'; }, '?');
    colore(shown.c_str(), attribute);
}

void draw_label() {
    gotoxy(3, 2);
    colore("Browser:", BROWSER_LABEL);
}

void draw_page_text(const Browser& browser) {
    status_bar();
    cprintf("Pag %d/%d", browser.page_start / PAGE_ROWS + 1, page_count(browser.count()));
}

void draw_hints() {
    gotoxy(11, 25);
    colore('?', KEY_MARK);
    colore(" per visualizzare i comandi - ", STATUS_BAR);
    colore('*', KEY_MARK);
    colore(" per visualizzare tutte le estensioni", STATUS_BAR);
}

// The frame, the folder shown and the page text: what a page key redraws.
void draw_frame(const Browser& browser) {
    tabella(0);
    draw_label();
    gotoxy(12, 2);
    colore_field(utf8_to_cp850(current_folder().path), DIRECTORY_FIELD, BROWSER_FOLDER);
    draw_page_text(browser);
}

// The page's entries and the cursor glyph, printed over the rows as they are.
void draw_page(const Browser& browser) {
    for (int k = browser.page_start; k < browser.count() && k < browser.page_start + PAGE_ROWS; ++k) {
        const std::string& entry = browser.entries[static_cast<size_t>(k)];
        gotoxy(3, page_row(k));
        colore_field(entry, ENTRY_FIELD, is_folder(entry) ? FOLDER : PLAIN);
    }
    gotoxy(2, page_row(browser.cursor));
    colore('\x10', POINTER);
}

void erase_glyph(const Browser& browser) {
    gotoxy(2, page_row(browser.cursor));
    cprintf(" ");
}

// The arrows and page keys act only when there are two entries or more.
void move_cursor_or_page(Browser& browser, int key) {
    if (browser.count() < 2) return;
    switch (key) {
    case keycode::down:
        erase_glyph(browser);
        ++browser.cursor;
        break;
    case keycode::up:
        erase_glyph(browser);
        --browser.cursor;
        break;
    case keycode::page_down:
        if (browser.page_start + PAGE_ROWS <= browser.last()) browser.page_start += PAGE_ROWS;
        break;
    case keycode::page_up:
        browser.page_start = std::max(0, browser.page_start - PAGE_ROWS);
        break;
    }
}

// A page start past the last entry (a new listing shorter than the old one)
// goes back one page per key.
void correct_page_start(Browser& browser) {
    if (browser.page_start > browser.last()) browser.page_start -= PAGE_ROWS;
    if (browser.page_start < 0) browser.page_start = 0;
}

// Brings the cursor back onto the page: past the page's last entry it wraps
// to the first one, before the first one to the last.
void correct_cursor(Browser& browser) {
    const int page_last = std::min(browser.page_start + PAGE_ROWS - 1, browser.last());
    if (browser.cursor > page_last) browser.cursor = browser.page_start;
    if (browser.cursor < browser.page_start) browser.cursor = page_last;
}

struct KeyCommand;
const KeyCommand* command_for(int key);

// Draws the page and reacts to keys until one that lists anew or ends the
// browser; returns that key.
int page_keys(Browser& browser) {
    for (;;) {
        draw_page(browser);
        const int key = cgetch();
        if (key == keycode::esc || key == KEY_CHOOSE_FOLDER) return key;
        move_cursor_or_page(browser, key);
        correct_page_start(browser);
        if (key == keycode::page_down || key == keycode::page_up) {
            browser.cursor = browser.page_start;
            draw_frame(browser);
        }
        correct_cursor(browser);
        if (command_for(key)) return key;
    }
}

// Enter on the entry under the cursor: a folder is entered, a file is the
// choice (true). With no entry there it only lists anew.
bool enter(Browser& browser, std::string&) {
    if (browser.cursor >= browser.count()) return false;
    const std::string& entry = browser.entries[static_cast<size_t>(browser.cursor)];
    if (!is_folder(entry)) {
        cprintf("%s", shell_system("del c:/dir.txt").messages.c_str());
        return true;
    }
    if (browser.mode == ListingMode::normal) {
        change_folder(cp850_to_utf8(entry));
    } else {
        // Carried out apart from the program, so the folder shown stays.
        cprintf("%s", shell_run("lcd", {entry}).messages.c_str());
    }
    browser.page_start = 0;
    browser.cursor = 0;
    return false;
}

bool type_path(Browser& browser, std::string&) {
    draw_label();
    gotoxy(12, 2);
    rigac(TYPED_PATH_FIELD, ' ');
    gotoxy(12, 2);
    const std::string path = typed_folder_path(cp850_to_utf8(read_field(TYPED_PATH_MAX, TYPED_PATH_FIELD)));
    if (const Refusal entered = path.empty() ? Refusal{} : change_folder(path); !entered.done()) {
        // Why the folder shown stays: in the field, until a key is pressed.
        gotoxy(12, 2);
        rigac(TYPED_PATH_FIELD, ' ');
        gotoxy(12, 2);
        colore_field(path_kind(path) == PathKind::missing ? SHELL_PATH_NOT_FOUND : utf8_to_cp850(entered.why),
                     TYPED_PATH_FIELD, BROWSER_FOLDER);
        if (const int key = cgetch(); key == keycode::prefix_function || key == keycode::prefix_extended) cgetch();
    }
    browser.page_start = 0;
    browser.cursor = 0;
    return false;
}

bool show_all(Browser&, std::string& filter) {
    filter.assign(1, '*');
    return false;
}

bool show_help(Browser&, std::string&) {
    help_window();
    return false;
}

bool switch_names(Browser& browser, std::string&) {
    browser.mode = browser.mode == ListingMode::normal ? ListingMode::long_names : ListingMode::normal;
    return false;
}

bool relist(Browser&, std::string&) { return false; }

// The keys that list the folder anew, each with what it does before; the
// command gives true when it ends the browser.
struct KeyCommand {
    int key;
    bool (*run)(Browser& browser, std::string& filter);
};

constexpr KeyCommand COMMANDS[] = {
    {keycode::enter, enter}, {KEY_TYPE_PATH, type_path},     {KEY_ALL, show_all},
    {KEY_HELP, show_help},   {KEY_LONG_NAMES, switch_names}, {KEY_RELIST, relist},
};

const KeyCommand* command_for(int key) { return key_entry(COMMANDS, key); }

}   // namespace

Browsed browse(std::string& filter) {
    Browser browser;
    for (;;) {
        const bool listed = list_entries(browser.mode, browser.entries);
        draw_frame(browser);
        draw_hints();
        if (!listed) {
            gotoxy(3, FIRST_ROW);
            cprintf("%s", CANNOT_LIST_FOLDER);
        }
        const int key = page_keys(browser);
        if (key == keycode::esc) return Browsed{};
        if (key == KEY_CHOOSE_FOLDER) return Browsed{BrowseEnd::folder, utf8_to_cp850(current_folder().path)};
        if (command_for(key)->run(browser, filter)) {
            return Browsed{BrowseEnd::file, browser.entries[static_cast<size_t>(browser.cursor)]};
        }
    }
}
