
#include "search/search_screen.h"
#include "engine/hit_lookup.h"
#include "engine/search_run.h"
#include "menu/main_menu.h"
#include "results/result_list.h"
#include "results/visual_res.h"
#include "screen/conio.h"
#include "screen/keys.h"
#include "screen/palette.h"
#include "screen/screen_draw.h"
#include "search/search_sink.h"
#include "shell/dir_listing.h"
#include "shell/drive_c.h"
#include "shell/shell.h"
#include "text/messages.h"

namespace {

constexpr int KEY_MENU = '\\';
// The bytes of an archive's name shown in the progress line and on the grid.
constexpr size_t NAME_FIELD = 15;

const char* const LISTING = "c:/dir.txt";

// A medium with no more hits than this keeps where they begin, so that the
// path view looks their folders up instead of walking the whole archive:
// at most 2 KiB a medium.
constexpr size_t LOOKED_UP_HITS = 256;

void draw_status_normal() {
    status_bar();
    colore("Premi INVIO per analizzare i risultati - ", STATUS_BAR);
    colore('\\', KEY_MARK);
    colore(" per il menu principale - [ESC]", STATUS_BAR);
}

void draw_status_searching() {
    status_bar();
    colore("In caso di problemi premere ", STATUS_BAR);
    colore("CTRL+C", KEY_MARK);
    colore(" per terminare il programma", STATUS_BAR);
}

void draw_search_screen() {
    draw_title_frame();
    draw_status_normal();
    gotoxy(3, 5);
    colore("Inserisci la parola da ricercare", PROMPT);
    gotoxy(3, 6);
    colore("\x10 ", POINTER);
}

// An empty keyword shows as a blank before its first column, which leaves
// the cursor where the first character will go.
void draw_empty_keyword() {
    gotoxy(4, 6);
    colore(' ', KEYWORD);
}

void echo_keyword_char(const std::string& keyword, size_t index) {
    gotoxy(5 + static_cast<int>(index), 6);
    colore(keyword[index], KEYWORD);
}

void redraw_keyword(const std::string& keyword) {
    if (keyword.empty()) {
        draw_empty_keyword();
        return;
    }
    gotoxy(5, 6);
    colore(keyword.c_str(), KEYWORD);
}

void erase_last_char(std::string& keyword) {
    if (!keyword.empty()) {
        keyword.pop_back();
        gotoxy(5 + static_cast<int>(keyword.size()), 6);
        colore(' ', KEYWORD_ERASED);
    }
    if (keyword.empty()) {
        draw_empty_keyword();
    } else {
        echo_keyword_char(keyword, keyword.size() - 1);
    }
}

enum class KeywordEnd { search, leave, complete };

enum class PromptKey { menu, leave, search, erase };

// The keys that do more at the prompt than type a character.
constexpr KeyEntry<PromptKey> PROMPT_KEYS[] = {
    {KEY_MENU, PromptKey::menu}, {keycode::esc, PromptKey::leave},       {keycode::enter, PromptKey::search},
    {0, PromptKey::search},      {keycode::backspace, PromptKey::erase},
};

// Reads the keyword key by key until Enter (or the code 0), Esc, a full
// keyword, or a menu item that asks for the completion line.
KeywordEnd read_keyword(std::string& keyword, const ProgramState& state, const Shell& shell) {
    while (keyword.size() < KEYWORD_MAX) {
        const int key = cgetch();
        const KeyEntry<PromptKey>* entry = key_entry(PROMPT_KEYS, key);
        if (!entry) {
            keyword += key == '.' ? ' ' : static_cast<char>(key);
            echo_keyword_char(keyword, keyword.size() - 1);
            continue;
        }
        switch (entry->does) {
        case PromptKey::menu:
            if (main_menu(shell, state.list_res, state.browser_start) == MenuEnd::completion)
                return KeywordEnd::complete;
            draw_search_screen();
            redraw_keyword(keyword);
            break;
        case PromptKey::leave:
            return KeywordEnd::leave;
        case PromptKey::search:
            return KeywordEnd::search;
        case PromptKey::erase:
            erase_last_char(keyword);
            break;
        }
    }
    return KeywordEnd::search;
}

// An archive's name on screen: its first NAME_FIELD bytes, each as its
// glyph, so that no byte of it moves the cursor or runs off its line.
void draw_archive_name(const std::string& archive) { cputs_glyphs(std::string_view(archive).substr(0, NAME_FIELD)); }

void draw_progress(const std::string& archive, int percent) {
    gotoxy(15, 4);
    rigacol(50, '\xB0', PROGRESS);
    gotoxy(15, 4);
    rigacol(percent / 2, '\xDB', PROGRESS);
    gotoxy(3, 5);
    cprintf("Ricerca in corso in ");
    draw_archive_name(archive);
    cprintf(" . . .%d %% ", percent);
}

// Media 1 to 17 go down column 3, 18 to 34 down column 40, and from the
// 35th on the grid starts again at the top. A line stops at column 79, so
// that it never runs onto the next row. The count of an archive that was
// not read whole (cut or failing while the search read it) is marked with
// a '?' behind it: it may not be the medium's.
void draw_medium_line(int medium, int hits, const std::string& archive, bool read_whole) {
    const int column = 3 + 37 * ((medium % 34) / 17);
    gotoxy(column, 7 + medium % 17);
    const std::string line =
        std::to_string(hits) + (read_whole ? "" : "?") + " parole trovate in " + archive.substr(0, NAME_FIELD) + "  ";
    cputs_glyphs(std::string_view(line).substr(0, static_cast<size_t>(80 - column)));
}

// Where a medium's hits can be found again; the lines where they begin when
// their folders can be looked up from them.
HitPlaces hit_places(const std::string& on_disk, ArchiveScan scan) {
    HitPlaces places{on_disk, scan.text_size, scan.stamp, scan.read_whole, {}, scan.shape};
    if (hits_can_be_looked_up(scan) && scan.hit_lines.size() == static_cast<size_t>(scan.count))
        places.hit_lines = std::move(scan.hit_lines);
    return places;
}

// Scans the listed archives, showing the progress and each medium's count,
// and keeps the media with hits in list_res. Returns the keyword as the
// completion line shows it.
std::string scan_archives(std::vector<ListedArchive> archives, const std::string& keyword, ResultList& list_res) {
    SearchScreenSink sink;
    SearchRun run(std::move(archives), keyword, sink, WordSpelling::cp850, LOOKED_UP_HITS);
    // Each listed line is one archive: their number is the listing's count.
    const auto total = static_cast<long>(run.archives().size());
    long done = 0;
    for (const ListedArchive& archive : run.archives()) {
        ++done;
        draw_progress(archive.shown, static_cast<int>(done * 100 / total));
        ArchiveFound found = *run.find_in();
        if (!found.scan.opened) {
            // Where the progress line leaves the cursor; the next archive is
            // opened only after a key.
            cprintf("%s", CANNOT_OPEN_FILE);
            cgetch();
            continue;
        }
        if (found.scan.count == 0) continue;
        const int count = found.scan.count;
        const bool read_whole = found.scan.read_whole;
        list_res.emplace_back(count, archive.shown, std::string(), hit_places(archive.on_disk, std::move(found.scan)),
                              keyword);
        draw_medium_line(last_index(list_res), count, archive.shown, read_whole);
    }
    return run.keyword_shown();
}

// Lists the archives and scans them; returns the keyword as the completion
// line shows it.
std::string run_search(const Shell& shell, const std::string& keyword, ResultList& list_res) {
    list_res.clear();
    const ShellReply reply = shell.system("dir /b *.txt > c:/dir.txt");
    cprintf("%s", reply.messages.c_str());
    gotoxy(2, 6);
    rigac(77, '\xC4');
    draw_status_searching();
    std::optional<std::vector<ListedArchive>> archives =
        archives_listed_in(shell.drive_c().path(LISTING), reply.listed);
    if (!reply.written || !archives) {
        // Shown where the progress line would stand, as an archive's failure
        // is; a listing that could not be written whole is never scanned.
        gotoxy(3, 5);
        cprintf("%s", reply.written ? CANNOT_OPEN_FILE : CANNOT_LIST_ARCHIVES);
        cgetch();
        return keyword;
    }
    if (keyword.empty()) return keyword;
    return scan_archives(std::move(*archives), keyword, list_res);
}

// The completion line; true when a new cycle is to begin.
bool complete(const std::string& keyword, const ResultList& list_res) {
    gotoxy(15, 4);
    rigac(55, ' ');
    gotoxy(3, 5);
    colore("Ricerca completata: ", PROMPT);
    cprintf("%d supporti con risultati per \"%s\"", last_index(list_res) + 1, keyword.c_str());
    draw_status_normal();
    if (keyword.empty()) return true;
    const int key = cgetch();
    if (key == keycode::enter) return visual_res(list_res, last_index(list_res)) == ViewerEnd::new_search;
    return key == 'n';
}

}   // namespace

int ombrev_main(ProgramState& state, const Shell& shell) {
    for (;;) {
        draw_search_screen();
        std::string keyword;
        const KeywordEnd end = read_keyword(keyword, state, shell);
        if (end == KeywordEnd::leave) return 1;
        const std::string shown = end == KeywordEnd::search ? run_search(shell, keyword, state.list_res) : keyword;
        if (!complete(shown, state.list_res)) return 0;
    }
}
