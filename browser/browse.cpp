#include "browser/browse.h"

#include <algorithm>
#include <utility>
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
    const Shell& shell;                 // the run's interpreter, whose drive C: holds the listing
    std::vector<std::string> entries;   // code page 850 names
    ListingMode mode = ListingMode::normal;
    int page_start = 0;   // index of the entry on the page's first row
    int cursor = 0;       // index of the selected entry
    std::string filter;   // the listing filter; '*' sets it to "*"

    int count() const { return static_cast<int>(entries.size()); }
    int last() const { return count() - 1; }
};

// What a key's action leaves the browser to do next.
enum class BrowserStep {
    stay,            // the page stays: read the next key
    list_anew,       // list the current folder again
    leave,           // Esc: no choice
    choose_folder,   // '.': the folder shown is the choice
    choose_file,     // Enter on a file: the file under the cursor is the choice
};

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
    cprintf("Pag %d/%d", browser.page_start / LIST_ROWS + 1, list_pages(browser.count()));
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
    for (int k = browser.page_start; k < browser.count() && k < browser.page_start + LIST_ROWS; ++k) {
        const std::string& entry = browser.entries[static_cast<size_t>(k)];
        gotoxy(3, list_row(k));
        colore_field(entry, ENTRY_FIELD, is_folder(entry) ? FOLDER : PLAIN);
    }
    draw_list_cursor(browser.cursor);
}

void erase_glyph(const Browser& browser) { erase_list_cursor(browser.cursor); }

// A page start past the last entry (a new listing shorter than the old one)
// goes back one page per key.
void correct_page_start(Browser& browser) {
    if (browser.page_start > browser.last()) browser.page_start -= LIST_ROWS;
    if (browser.page_start < 0) browser.page_start = 0;
}

// Brings the cursor back onto the page: past the page's last entry it wraps
// to the first one, before the first one to the last.
void correct_cursor(Browser& browser) {
    const int page_last = std::min(browser.page_start + LIST_ROWS - 1, browser.last());
    if (browser.cursor > page_last) browser.cursor = browser.page_start;
    if (browser.cursor < browser.page_start) browser.cursor = page_last;
}

// Every key but Esc and '.' brings the page and the cursor back into the
// listing; a key that lists anew does so before it acts.
void correct(Browser& browser) {
    correct_page_start(browser);
    correct_cursor(browser);
}

// The arrows and page keys move only when there are two entries or more.
BrowserStep cursor_down(Browser& browser) {
    if (browser.count() >= 2) {
        erase_glyph(browser);
        ++browser.cursor;
    }
    correct(browser);
    return BrowserStep::stay;
}

BrowserStep cursor_up(Browser& browser) {
    if (browser.count() >= 2) {
        erase_glyph(browser);
        --browser.cursor;
    }
    correct(browser);
    return BrowserStep::stay;
}

// A page key puts the cursor on the page's first entry and redraws the frame.
BrowserStep turned_page(Browser& browser) {
    correct_page_start(browser);
    browser.cursor = browser.page_start;
    draw_frame(browser);
    correct_cursor(browser);
    return BrowserStep::stay;
}

BrowserStep page_down(Browser& browser) {
    if (browser.count() >= 2 && browser.page_start + LIST_ROWS <= browser.last()) browser.page_start += LIST_ROWS;
    return turned_page(browser);
}

BrowserStep page_up(Browser& browser) {
    if (browser.count() >= 2) browser.page_start = std::max(0, browser.page_start - LIST_ROWS);
    return turned_page(browser);
}

BrowserStep leave(Browser&) { return BrowserStep::leave; }

BrowserStep choose_folder(Browser&) { return BrowserStep::choose_folder; }

// Enter on the entry under the cursor: a folder is entered, a file is the
// choice. With no entry there it only lists anew.
BrowserStep enter(Browser& browser) {
    correct(browser);
    if (browser.cursor >= browser.count()) return BrowserStep::list_anew;
    const std::string& entry = browser.entries[static_cast<size_t>(browser.cursor)];
    if (!is_folder(entry)) {
        cprintf("%s", browser.shell.system("del c:/dir.txt").messages.c_str());
        return BrowserStep::choose_file;
    }
    if (browser.mode == ListingMode::normal) {
        change_folder(cp850_to_utf8(entry));
    } else {
        // Carried out apart from the program, so the folder shown stays.
        cprintf("%s", browser.shell.run("lcd", {entry}).messages.c_str());
    }
    browser.page_start = 0;
    browser.cursor = 0;
    return BrowserStep::list_anew;
}

BrowserStep type_path(Browser& browser) {
    correct(browser);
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
    return BrowserStep::list_anew;
}

BrowserStep show_all(Browser& browser) {
    correct(browser);
    browser.filter.assign(1, '*');
    return BrowserStep::list_anew;
}

BrowserStep show_help(Browser& browser) {
    correct(browser);
    help_window();
    return BrowserStep::list_anew;
}

BrowserStep switch_names(Browser& browser) {
    correct(browser);
    browser.mode = browser.mode == ListingMode::normal ? ListingMode::long_names : ListingMode::normal;
    return BrowserStep::list_anew;
}

BrowserStep relist(Browser& browser) {
    correct(browser);
    return BrowserStep::list_anew;
}

// Every key the browser acts on; any other only brings the page and the
// cursor back into the listing.
constexpr KeyEntry<BrowserStep (*)(Browser&)> BROWSER_KEYS[] = {
    {keycode::down, cursor_down}, {keycode::up, cursor_up},       {keycode::page_down, page_down},
    {keycode::page_up, page_up},  {keycode::esc, leave},          {KEY_CHOOSE_FOLDER, choose_folder},
    {keycode::enter, enter},      {KEY_TYPE_PATH, type_path},     {KEY_ALL, show_all},
    {KEY_HELP, show_help},        {KEY_LONG_NAMES, switch_names}, {KEY_RELIST, relist},
};

// Draws the page and reacts to keys until one that lists anew or ends the
// browser; gives what that key asks for.
BrowserStep page_keys(Browser& browser) {
    for (;;) {
        draw_page(browser);
        const KeyEntry<BrowserStep (*)(Browser&)>* entry = key_entry(BROWSER_KEYS, cgetch());
        const BrowserStep step = entry ? entry->does(browser) : BrowserStep::stay;
        if (!entry) correct(browser);
        if (step != BrowserStep::stay) return step;
    }
}

}   // namespace

Browsed browse(const Shell& shell, std::string filter) {
    Browser browser{shell, {}, ListingMode::normal, 0, 0, std::move(filter)};
    for (;;) {
        const bool listed = list_entries(shell, browser.mode, browser.entries);
        draw_frame(browser);
        draw_hints();
        if (!listed) {
            gotoxy(3, LIST_FIRST_ROW);
            cprintf("%s", CANNOT_LIST_FOLDER);
        }
        switch (page_keys(browser)) {
        case BrowserStep::leave:
            return Browsed{BrowseEnd::left, {}, browser.filter};
        case BrowserStep::choose_folder:
            return Browsed{BrowseEnd::folder, utf8_to_cp850(current_folder().path), browser.filter};
        case BrowserStep::choose_file:
            return Browsed{BrowseEnd::file, browser.entries[static_cast<size_t>(browser.cursor)], browser.filter};
        case BrowserStep::stay:
        case BrowserStep::list_anew:
            break;
        }
    }
}
