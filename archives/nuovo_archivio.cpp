#include "archives/nuovo_archivio.h"

#include <chrono>
#include <string>
#include <thread>

#include "browser/browse.h"
#include "engine/capture_archive.h"
#include "engine/medium_name.h"
#include "platform/folders.h"
#include "screen/conio.h"
#include "screen/keys.h"
#include "screen/palette.h"
#include "screen/screen_draw.h"
#include "screen/win.h"
#include "text/cp850.h"
#include "text/messages.h"

namespace {

// The OK button is a picture only: its face, and its shadow one column to
// the right and half a row down.
void draw_ok_button(int row) {
    gotoxy(36, row);
    colore("  OK  ", BUTTON);
    colore('\xDC', WINDOW);
    gotoxy(36, row + 1);
    colore(" \xDF\xDF\xDF\xDF\xDF\xDF", WINDOW);
}

// Tells the user what the browser is for; any key goes on.
void information_screen() {
    draw_title_frame();
    win(68, 7, WINDOW, "");
    gotoxy(8, 11);
    colore("Seleziona con il browser la cartella e premi . per selezionare", WINDOW);
    draw_ok_button(13);
    cgetch();
    clrscr();
}

void draw_name_screen() {
    draw_title_frame();
    win(56, 11, WINDOW, "");
    gotoxy(15, 11);
    colore("Inserisci il nome del file per salvare l'archivio: ", WINDOW);
    gotoxy(34, 13);
    colore("            ", FIELD_UNTOUCHED);
    draw_ok_button(15);
    gotoxy(34, 13);
}

// The file name that the field shows: the name's text (which ends at a
// code 0) followed by ".txt", or nothing while that text is empty.
std::string shown_file_name(const std::string& name) {
    const std::string text = name.substr(0, name.find('\0'));
    return text.empty() ? text : text + ".txt";
}

void draw_name_field(const std::string& name) {
    gotoxy(34, 13);
    colore("            ", FIELD);
    gotoxy(34, 13);
    colore(shown_file_name(name).c_str(), FIELD);
}

enum class NameKey { leave, done, erase };

// The keys of the name field that do more than type a character.
constexpr KeyEntry<NameKey> NAME_KEYS[] = {
    {keycode::esc, NameKey::leave},
    {keycode::enter, NameKey::done},
    {keycode::backspace, NameKey::erase},
};

// Reads the name key by key. False after Esc; after Enter the name holds
// what was typed, possibly nothing.
bool read_name(std::string& name) {
    for (;;) {
        const int key = cgetch();
        const KeyEntry<NameKey>* entry = key_entry(NAME_KEYS, key);
        if (entry && entry->does != NameKey::erase) return entry->does == NameKey::done;
        const char ch = static_cast<char>(key);
        if (entry) {
            if (!name.empty()) name.pop_back();
        } else if (check_char(ch)) {
            if (name.size() < NAME_LENGTH) {
                name += ch;
            } else {
                name.back() = ch;
            }
        }
        draw_name_field(name);
    }
}

// The current folder when the creation starts; the current folder is set
// back to it however the creation ends.
class CatalogueFolder {
public:
    CatalogueFolder() : path_(current_folder().path) {}
    ~CatalogueFolder() {
        // A folder that has gone meanwhile leaves nothing to go back to.
        if (path_.empty() || !change_folder(path_).done()) return;
    }
    CatalogueFolder(const CatalogueFolder&) = delete;
    CatalogueFolder& operator=(const CatalogueFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Enters the folder where the browser opens; false when there is none or it
// has gone, and the browser opens on the catalogue folder.
bool enter_browser_start(const std::string& folder) { return !folder.empty() && change_folder(folder).done(); }

void report(int column, const char* message) {
    gotoxy(column, 23);
    cprintf("%s", message);
    cgetch();
}

// After the save: how many folders of the tree could not be read, and so
// stand in the archive with nothing (or less than they hold) under them.
void tell_unreadable(int folders) {
    if (folders == 0) return;
    win(68, 7, WINDOW, "");
    gotoxy(8, 11);
    colore(folders == 1 ? ONE_UNREADABLE_FOLDER : (std::to_string(folders) + UNREADABLE_FOLDERS).c_str(), WINDOW);
    draw_ok_button(13);
    cgetch();
}

// The interpreter's words during the capture, where a console shows them.
void show_messages(const std::string& messages) {
    if (!messages.empty()) cprintf("%s", messages.c_str());
}

void report_failure(const CaptureFailure& failure) {
    show_messages(failure.messages);
    switch (failure.why) {
    case ArchiveFailure::no_capture:
        report(27, CANNOT_OPEN_FILE);
        return;
    case ArchiveFailure::no_archive:
        report(27, CANNOT_CREATE_FILE);
        return;
    case ArchiveFailure::no_first_line:
        report(29, LINE_COUNT_ERROR_1);
        return;
    case ArchiveFailure::no_second_line:
        report(29, LINE_COUNT_ERROR_2);
        return;
    }
}

// Captures the current folder's tree and saves it under the file name in
// the catalogue folder, and tells how it ended.
void capture_and_save(const Shell& shell, const std::string& file_name, const std::string& progpath) {
    const Result<CaptureReport, CaptureFailure> captured = capture_archive(shell, file_name, progpath);
    if (!captured.ok()) {
        report_failure(captured.why());
        return;
    }
    show_messages(captured.value().messages);
    gotoxy(27, 22);
    colore(TREE_CREATED, SUCCESS);
    tell_unreadable(captured.value().unreadable_folders);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}   // namespace

void nuovo_archivio(const Shell& shell, const std::string& browser_start) {
    information_screen();
    const CatalogueFolder catalogue;
    enter_browser_start(browser_start);
    if (browse(shell, "*").end != BrowseEnd::folder) return;

    draw_name_screen();
    std::string name;
    if (!read_name(name)) return;
    capture_and_save(shell, shown_file_name(name), catalogue.path());
}
