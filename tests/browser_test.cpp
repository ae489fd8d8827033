/*
 * Tests the file browser: reading and cleaning the listing file on drive C:, the listing commands
 * of its two modes, telling folders from files, and the screen that browse draws as queued keys
 * are fed to it. The fixture records every command handed to the shell in `commands`, so tests
 * check which listings ran and in what order. browse_with runs browse on the queued keys and keeps
 * its result text and filter for later checks. The screen is then read cell by cell (text,
 * attributes, the cursor glyph), or as it stood after a given key through seen_at_key. Most runs
 * end on a '.' key, and here() gives the folder left current.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "browser/browse.h"
#include "browser/help_window.h"
#include "browser/listing.h"
#include "screen/conio.h"
#include "screen/keys.h"
#include "shell/drive_c.h"
#include "tests/console_fixture.h"
#include "text/textfile.h"

namespace fs = std::filesystem;

namespace {

using keycode::down;
using keycode::enter;
using keycode::esc;
using keycode::page_down;
using keycode::page_up;
using keycode::up;

// The two listing commands exactly as the browser issues them; the observer records command texts
// as typed, so a check against these strings fails on any change in spelling.
const char* const NORMAL_LISTING = "dir *.* /b /a > c:/dir.txt";
const char* const LONG_LISTING = "ldir /b /a > c:/dir.txt";

}   // namespace

class BrowserTest : public ConsoleTest {
protected:
    std::string listing_content() const {
        std::string content;
        // "c:/dir.txt" is mapped to a real path by the drive C: folder, as the browser maps it, so
        // the test reads the very file the browser wrote.
        read_whole_file(shell.drive_c().path("c:/dir.txt"), content);
        return content;
    }
    void write_listing(const std::string& content) const {
        // Written in binary, so CR LF, lone CRs and any other byte reach read_entries exactly as
        // given.
        std::ofstream(shell.drive_c().path("c:/dir.txt"), std::ios::binary) << content;
    }
    void make_folder(const std::string& path) { fs::create_directories(folder + "/" + path); }
    // Files "f01.txt", "f02.txt", ... in the folder (relative to the test's).
    void make_files(int n, const std::string& where = ".") {
        for (int i = 1; i <= n; ++i) {
            char name[16];
            // "%02d" pads to two digits, so f01 to f99 sort in number order; from 100 on the name
            // simply grows, such as f100.txt.
            std::snprintf(name, sizeof name, "f%02d.txt", i);
            write_file(where + "/" + name, "");
        }
    }
    int browse_with(const std::string& start_filter = "*") {
        // Runs browse on the keys queued beforehand and returns the key it ended on as an int;
        // strgen and filter keep what this run produced.
        return run([this, start_filter] {
            const Browsed browsed = browse(shell, start_filter);
            strgen = browsed.strgen;
            filter = browsed.filter;
            return static_cast<int>(browsed.end);
        });
    }
    std::string strgen;   // the browser's result text, as it last ended
    static fs::path here() { return fs::current_path(); }
    // The row of the cursor glyph, or 0 unless exactly one row shows it.
    static int glyph_row() {
        // Scans rows 5 to 23 for the glyph 0x10 in column 2. A second hit returns 0, so a stale
        // glyph left on another row fails the check.
        int found = 0;
        for (int y = 5; y <= 23; ++y) {
            if (console_cell(2, y).ch != 0x10) continue;
            if (found) return 0;
            found = y;
        }
        return found;
    }
    // The entry text at (3, y) up to the frame, trailing blanks dropped.
    static std::string entry_at(int y) {
        // 77 cells from column 3 stop just before the frame at column 80. On an all-blank row
        // find_last_not_of gives npos, and npos + 1 wraps to 0, so erase leaves "".
        std::string text = text_at(3, y, 77);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    std::string filter;
};

TEST_F(BrowserTest, ReadingTakesEveryLineThatEnds) {
    struct Case {
        const char* content;
        size_t size;
        std::vector<std::string> names;
    };
    // A last line with no end is dropped ("L3"). A lone LF ends a line. The bytes 0xFF and 0x1A
    // stay in names. A CR not followed by LF stays inside the name. An empty line gives an empty
    // name. "\xFF" "b" are split so that 'b' is not read as part of the hex escape.
    const Case cases[] = {
        {"L1\r\nL2\r\nL3\r\n", 12, {"L1", "L2", "L3"}},
        {"L1\r\nL2\r\nL3", 10, {"L1", "L2"}},
        {"", 0, {}},
        {"x\ny\n", 4, {"x", "y"}},
        {"a\xFF"
         "b\r\n\x1A\r\nc\r\n",
         11,
         {"a\xFF"
          "b",
          "\x1A", "c"}},
        {"a\rb\r\n\r\n", 7, {"a\rb", ""}},
    };
    for (const Case& c : cases) {
        write_listing(std::string(c.content, c.size));
        EXPECT_EQ(read_entries(shell.drive_c()), c.names) << c.content;
    }
    fs::remove(shell.drive_c().path("c:/dir.txt"));
    // With no listing file there are no entries.
    EXPECT_TRUE(read_entries(shell.drive_c()).empty());
}

TEST_F(BrowserTest, CleaningKeepsOnlyTheNamesOfALongNameListing) {
    // Cleaning drops the two heading lines, ".", "..", an empty line, a name starting with a blank
    // and one starting with '.', keeping only "N". It works through the shell, deleting dir.txt
    // and renaming temp.txt onto it, so no temp.txt is left.
    write_listing("H1\r\nH2\r\n.\r\n..\r\n\r\n blank\r\n.hidden\r\nN\r\n");
    EXPECT_TRUE(dir_wash(shell));
    EXPECT_EQ(listing_content(), "N\r\n");
    EXPECT_FALSE(fs::exists(shell.drive_c().path("c:/temp.txt")));
    EXPECT_EQ(commands, (std::vector<std::string>{"del c:\\dir.txt", "rename c:\\temp.txt dir.txt"}));

    // A last name with no line end stays as it was; no CR LF is added.
    write_listing("H1\r\nH2\r\nA\r\nB");
    EXPECT_TRUE(dir_wash(shell));
    EXPECT_EQ(listing_content(), "A\r\nB");

    commands.clear();
    fs::remove(shell.drive_c().path("c:/dir.txt"));
    // With no listing to clean, dir_wash reports false and issues no command at all.
    EXPECT_FALSE(dir_wash(shell));
    EXPECT_TRUE(commands.empty());
}

TEST_F(BrowserTest, ListingCommandsOfEachModeAndWhatTheyList) {
    write_file("b", "");
    write_file("A.txt", "");
    write_file(".hidden", "");
    std::vector<std::string> entries;
    // Normal mode keeps the hidden name and writes the listing as it reads it. Long-name mode then
    // drops ".hidden" and adds the cleaning's delete and rename to its own command.
    EXPECT_TRUE(list_entries(shell, ListingMode::normal, entries));
    EXPECT_EQ(entries, (std::vector<std::string>{".hidden", "A.txt", "b"}));
    EXPECT_EQ(listing_content(), ".hidden\r\nA.txt\r\nb\r\n");
    EXPECT_EQ(commands, std::vector<std::string>{NORMAL_LISTING});

    commands.clear();
    EXPECT_TRUE(list_entries(shell, ListingMode::long_names, entries));
    EXPECT_EQ(entries, (std::vector<std::string>{"A.txt", "b"}));
    EXPECT_EQ(commands, (std::vector<std::string>{LONG_LISTING, "del c:\\dir.txt", "rename c:\\temp.txt dir.txt"}));
}

TEST_F(BrowserTest, FolderOrFileIsAskedOfTheFileSystem) {
    make_folder("Foto.2019");
    make_folder("citt\xC3\xA0");
    write_file("Makefile", "");
    fs::create_directory_symlink("Foto.2019", folder + "/link");
    fs::create_symlink("missing", folder + "/broken.lnk");
    // Names are given as the listing shows them, in code page 850 ("citt\x85" for the UTF-8
    // folder). A link to a folder counts as a folder and a broken link as a file. A missing name
    // counts as a folder without a '.' and as a file with one.
    const std::pair<const char*, bool> cases[] = {
        {"Foto.2019", true},   {"citt\x85", true}, {"Makefile", false}, {"link", true},
        {"broken.lnk", false}, {"gone", true},     {"gone.txt", false},
    };
    for (const auto& [name, folder_expected] : cases) EXPECT_EQ(is_folder(name), folder_expected) << name;

    // check_ch is expected to give 2 for "a.b.c", 0 for an empty name, and 1 for a 124-byte name
    // with a single '.'.
    EXPECT_EQ(check_ch('.', "a.b.c"), 2);
    EXPECT_EQ(check_ch('.', ""), 0);
    EXPECT_EQ(check_ch('.', std::string(120, 'x') + ".txt"), 1);
}

TEST_F(BrowserTest, FullScreenAndTheStatusBarAfterPageKeys) {
    // 19 files and one folder make 20 entries; a page shows rows 5 to 23, 19 rows, so the listing
    // takes two pages.
    make_files(19);
    make_folder("sub");
    keys({'.'});
    EXPECT_EQ(browse_with(), '.');
    EXPECT_EQ(text_at(1, 1, 3), "\xC9\xCD\xCD");
    EXPECT_EQ(text_at(3, 2, 8), "Browser:");
    EXPECT_TRUE(attrs_are(3, 2, 8, 233));
    const std::string shown = folder;   // the test folder's name is plain ASCII
    EXPECT_EQ(text_at(12, 2, static_cast<int>(shown.size())), shown);
    EXPECT_TRUE(attrs_are(12, 2, static_cast<int>(shown.size()), 249));
    EXPECT_EQ(row(4), "\xBA" + std::string(78, ' ') + "\xBA");
    EXPECT_EQ(entry_at(5), "f01.txt");
    EXPECT_TRUE(attrs_are(3, 5, 7, 7));
    EXPECT_EQ(entry_at(23), "f19.txt");
    EXPECT_EQ(console_cell(2, 5).ch, 0x10);
    EXPECT_EQ(attr_at(2, 5), 10);
    EXPECT_EQ(text_at(1, 25, 10), " Pag 1/2  ");
    EXPECT_EQ(attr_at(1, 25), 112);
    EXPECT_TRUE(attrs_are(2, 25, 7, 7));
    EXPECT_EQ(text_at(11, 25, 69), "? per visualizzare i comandi - * per visualizzare tutte le estensioni");
    // The hint uses two attributes: one for the key characters '?' (column 11) and '*' (column 42,
    // 31 characters further on), another for the words around them.
    EXPECT_EQ(attr_at(11, 25), 116);
    EXPECT_EQ(attr_at(12, 25), 112);
    EXPECT_EQ(attr_at(42, 25), 116);
    EXPECT_TRUE(attrs_are(43, 25, 37, 112));
    EXPECT_EQ(attr_at(80, 25), 7);

    // A page key redraws the frame and the page text, without the hints.
    keys({page_down, '.'});
    // Page two holds only the 20th entry, "sub", drawn in a folder's attribute; the bar shows the
    // page count alone.
    EXPECT_EQ(browse_with(), '.');
    EXPECT_EQ(entry_at(5), "sub");
    EXPECT_TRUE(attrs_are(3, 5, 3, 14));
    EXPECT_EQ(entry_at(6), "");
    EXPECT_EQ(text_at(1, 25, 79), " Pag 2/2" + std::string(71, ' '));
    EXPECT_TRUE(attrs_are(9, 25, 71, 112));

    // Any command that lists anew brings them back, on the same page.
    commands.clear();
    // 'r' lists anew on page two: the bar's hints come back, and two listing commands ran in all.
    keys({page_down, 'r', '.'});
    EXPECT_EQ(browse_with(), '.');
    EXPECT_EQ(text_at(2, 25, 7), "Pag 2/2");
    EXPECT_EQ(text_at(11, 25, 1), "?");
    EXPECT_EQ(commands, (std::vector<std::string>{NORMAL_LISTING, NORMAL_LISTING}));
}

TEST_F(BrowserTest, PageWalk) {
    struct Case {
        int entries;
        std::vector<int> keys;
        const char* page;
        int glyph;
        const char* first_row;
    };
    // Moving wraps within a page: up from row 5 goes to the page's last entry, and down past it
    // returns to row 5. A bare 'P' moves as down does and 'H' as up. Unknown keys and prefixed
    // left and right change nothing. An empty folder still shows "Pag 1/1". With 39 entries (19 +
    // 19 + 1), a third Page Down stays on page 3.
    const Case cases[] = {
        {19, {page_down}, "Pag 1/1", 5, "f01.txt"},
        {20, {}, "Pag 1/2", 5, "f01.txt"},
        {20, {page_down}, "Pag 2/2", 5, "f20.txt"},
        {20, {keycode::prefix_extended, page_down, page_down}, "Pag 2/2", 5, "f20.txt"},
        {20, {page_down, page_up}, "Pag 1/2", 5, "f01.txt"},
        {20, {down, 'P'}, "Pag 1/2", 7, "f01.txt"},
        {20, {up}, "Pag 1/2", 23, "f01.txt"},
        {20, {up, down}, "Pag 1/2", 5, "f01.txt"},
        {22, {page_down, up}, "Pag 2/2", 7, "f20.txt"},
        {22, {page_down, down, down, down}, "Pag 2/2", 5, "f20.txt"},
        {22, {page_down, down, 'H', 'H'}, "Pag 2/2", 7, "f20.txt"},
        {20, {'x', keycode::prefix_function, keycode::left, keycode::right}, "Pag 1/2", 5, "f01.txt"},
        {1, {down, up, page_down, page_up}, "Pag 1/1", 5, "f01.txt"},
        {0, {down, page_down}, "Pag 1/1", 5, ""},
        {39, {page_down, page_down, page_down}, "Pag 3/3", 5, "f39.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries, " << c.keys.size() << " keys, " << c.page);
        // Each case starts a fresh "walk" folder and makes it current, so only its c.entries files
        // are listed; the test's folder is made current again at the end.
        fs::remove_all(folder + "/walk");
        make_folder("walk");
        make_files(c.entries, "walk");
        fs::current_path(folder + "/walk");
        commands.clear();
        for (int key : c.keys) keys({key});
        keys({'.'});
        EXPECT_EQ(browse_with(), '.');
        EXPECT_EQ(text_at(2, 25, 7), c.page);
        EXPECT_EQ(glyph_row(), c.glyph);
        EXPECT_EQ(entry_at(5), c.first_row);
        EXPECT_EQ(commands, std::vector<std::string>{NORMAL_LISTING}) << "moving never lists anew";
        fs::current_path(folder);
    }
}

TEST_F(BrowserTest, EnteringAFolderFromPageTwoShowsItsFirstPage) {
    // The 20th entry "sub" sits at the top of page two; entering it resets the page to one and the
    // glyph to the first row.
    make_files(19);
    make_folder("sub");
    make_files(3, "sub");
    keys({page_down, enter, '.'});
    EXPECT_EQ(browse_with(), '.');
    EXPECT_EQ(here(), fs::path(folder) / "sub");
    EXPECT_EQ(text_at(2, 25, 7), "Pag 1/1");
    EXPECT_EQ(entry_at(5), "f01.txt");
    EXPECT_EQ(entry_at(7), "f03.txt");
    EXPECT_EQ(entry_at(8), "");
    EXPECT_EQ(glyph_row(), 5);
    // Row 2 shows the current folder's path from column 12, after "Browser:".
    EXPECT_EQ(text_at(12, 2, static_cast<int>(folder.size()) + 4), folder + "/sub");
}

// The kind of an entry comes from the file system, not from a '.' in its name.
TEST_F(BrowserTest, DottedFolderIsEnteredAndDotlessFileIsChosen) {
    make_folder("Foto.2019");
    write_file("Foto.2019/a.jpg", "");
    write_file("Makefile", "");
    // Entries sort "Foto.2019" then "Makefile". Down moves to the file; Enter on a file ends the
    // browse with its name in strgen, deletes the listing with "del c:/dir.txt" and leaves the
    // current folder unchanged.
    keys({down, enter});
    strgen = "old";
    EXPECT_EQ(browse_with(), enter);
    EXPECT_EQ(attr_at(3, 5), 14);
    EXPECT_EQ(attr_at(3, 6), 7);
    EXPECT_EQ(strgen, "Makefile");
    EXPECT_EQ(commands, (std::vector<std::string>{NORMAL_LISTING, "del c:/dir.txt"}));
    EXPECT_FALSE(fs::exists(shell.drive_c().path("c:/dir.txt")));
    EXPECT_EQ(here(), fs::path(folder));

    keys({enter, '.'});
    EXPECT_EQ(browse_with(), '.');
    EXPECT_EQ(here(), fs::path(folder) / "Foto.2019");
    EXPECT_EQ(entry_at(5), "a.jpg");
    EXPECT_TRUE(fs::exists(shell.drive_c().path("c:/dir.txt"))) << "'.' leaves the listing file";
}

TEST_F(BrowserTest, EscAfterWalkingAwayChoosesNothingAndStaysThere) {
    make_folder("a/b/c");
    // Each Enter enters the first entry ("a", then "b") and lists anew; Esc empties strgen but
    // stays in the folder reached.
    keys({enter, enter, esc});
    strgen = "old";
    EXPECT_EQ(browse_with(), 0);
    EXPECT_TRUE(strgen.empty());
    EXPECT_EQ(here(), fs::path(folder) / "a" / "b");
    EXPECT_EQ(entry_at(5), "c");
    EXPECT_EQ(commands, (std::vector<std::string>{NORMAL_LISTING, NORMAL_LISTING, NORMAL_LISTING}));
}

TEST_F(BrowserTest, EmptyFolderAndASingleFile) {
    make_folder("empty");
    fs::current_path(folder + "/empty");
    // Enter with no entry under the cursor lists anew rather than choosing: two Enters give three
    // listings.
    keys({enter, enter, '.'});
    EXPECT_EQ(browse_with(), '.');
    EXPECT_EQ(commands.size(), 3u) << "Enter on no entry lists anew";
    EXPECT_EQ(text_at(2, 25, 7), "Pag 1/1");
    EXPECT_EQ(entry_at(5), "");

    write_file("empty/only.txt", "");
    // With a single entry, down, Page Down and up all stay on it, so Enter chooses it.
    keys({down, page_down, up, enter});
    EXPECT_EQ(browse_with(), enter);
    EXPECT_EQ(strgen, "only.txt");
}

TEST_F(BrowserTest, NamesAreShownExactlyAsWritten) {
    // printf format characters are shown as written, and the UTF-8 name appears in code page 850.
    write_file("100%d%s%%.txt", "");
    write_file("citt\xC3\xA0.txt", "");
    keys({'.'});
    EXPECT_EQ(browse_with(), '.');
    EXPECT_EQ(entry_at(5), "100%d%s%%.txt");
    EXPECT_EQ(entry_at(6), "citt\x85.txt");
}

TEST_F(BrowserTest, NoLimitOnTheNumberOfEntriesOrTheLengthOfANameOrPath) {
    // 1001 files and "zz" make 1002 entries in 53 pages of 19. The last page holds 1002 - 52 x 19
    // = 14 of them on rows 5 to 18, with "zz" last. The 53rd Page Down stays on page 53.
    make_files(1001);
    const std::string long_name(150, 'n');
    make_folder("zz/" + long_name);
    std::vector<int> walk(53, page_down);
    for (int key : walk) keys({key});
    keys({'.'});
    EXPECT_EQ(browse_with(), '.');
    EXPECT_EQ(text_at(2, 25, 9), "Pag 53/53");
    EXPECT_EQ(entry_at(18), "zz");   // 988 entries before this page, 1002 in all
    EXPECT_EQ(entry_at(19), "");

    fs::current_path(folder + "/zz");
    keys({enter, '.'});
    EXPECT_EQ(browse_with(), '.');
    EXPECT_EQ(here(), fs::path(folder) / "zz" / long_name);

    // A long name is cut at the frame's right side; the next row is untouched.
    fs::current_path(folder + "/zz");
    keys({'.'});
    EXPECT_EQ(browse_with(), '.');
    // Row 5 shows 77 characters of the 150-byte name, then the frame at column 80.
    EXPECT_EQ(text_at(3, 5, 78), long_name.substr(0, 77) + "\xBA");
    EXPECT_EQ(text_at(1, 6, 72), "\xBA" + std::string(71, ' '));
    EXPECT_EQ(console_cell(1, 1).ch, 0xC9);
}

// After 'l' the listing may be shorter than the page shown: the page start
// goes back one page per key, and Enter where no entry is only lists anew.
TEST_F(BrowserTest, ShorterListingThanThePageShown) {
    // 20 hidden names and 19 files make 39 entries, and two Page Downs reach page 3. After 'l' the
    // 19 visible files fit one page, but the page start moves back only one page, giving "Pag
    // 2/1". Commands: one normal listing, then three for 'l' and three for Enter's new listing.
    for (int i = 1; i <= 20; ++i) write_file(".h" + std::to_string(100 + i), "");
    make_files(19);
    keys({page_down, page_down, 'l'});
    keys({enter, '.'});
    EXPECT_EQ(browse_with(), '.') << "Enter found no entry under the cursor and chose nothing";
    EXPECT_EQ(commands.size(), 1u + 3u + 3u);
    EXPECT_EQ(commands.back(), "rename c:\\temp.txt dir.txt");
    EXPECT_EQ(text_at(2, 25, 7), "Pag 2/1");
    EXPECT_EQ(entry_at(5), "");
}

TEST_F(BrowserTest, LongNameModeHandsTheFolderToLcd) {
    make_folder("sub dir");
    make_folder("a > b");
    write_file(".cfg", "");
    write_file("x.txt", "");
    // With 'l' the '.cfg' name drops out, so down reaches "sub dir"; Enter hands it to lcd in
    // double quotes because it holds a blank, then lists anew in long-name mode. The second 'l'
    // goes back to the normal listing.
    keys({'l', down, enter, 'l', '.'});
    EXPECT_EQ(browse_with(), '.');
    EXPECT_EQ(commands, (std::vector<std::string>{NORMAL_LISTING, LONG_LISTING, "del c:\\dir.txt",
                                                  "rename c:\\temp.txt dir.txt", "lcd \"sub dir\"", LONG_LISTING,
                                                  "del c:\\dir.txt", "rename c:\\temp.txt dir.txt", NORMAL_LISTING}));
    EXPECT_EQ(here(), fs::path(folder));
    EXPECT_EQ(entry_at(5), ".cfg");

    commands.clear();
    // The first entry in long-name mode is "a > b"; its quoted word reaches lcd whole, so no file
    // named "b\"" is created.
    keys({'l', enter, esc});
    EXPECT_EQ(browse_with(), 0);
    EXPECT_EQ(commands[4], "lcd \"a > b\"");
    EXPECT_FALSE(fs::exists(folder + "/b\"")) << "a quoted name is no redirection";
    EXPECT_EQ(here(), fs::path(folder));
}

TEST_F(BrowserTest, TypingAPath) {
    make_folder("start");
    make_folder("media/x");
    make_folder("citt\xC3\xA0");
    // The test folder in the drive-letter form with backslashes; for example "/tmp/t" would become
    // "c:\\tmp\\t".
    std::string windows_root = "c:" + folder;
    std::replace(windows_root.begin(), windows_root.end(), '/', '\\');
    // ".." goes up to the test's folder; an empty field stays in "start"; 0x85, typed as code page
    // 850, reaches the UTF-8 folder; each 8 erases one character; after Esc and the prefixed keys,
    // ".." alone is entered.
    const std::pair<std::vector<int>, std::string> cases[] = {
        {{'.', '.'}, ""},
        {{}, "start"},
        {{'.', '.', '/', 'c', 'i', 't', 't', 0x85}, "citt\xC3\xA0"},
        {{'x', 'y', 8, 8, '.', '.', '\\', 'm', 'e', 'd', 'i', 'a'}, "media"},
        {{'x', esc, keycode::prefix_extended, keycode::left, keycode::prefix_function, 59, '.', '.'}, ""},
    };
    for (const auto& [typed, expected] : cases) {
        fs::current_path(folder + "/start");
        // Page Down first, so a typed path is entered from any page.
        keys({page_down, '\\'});
        for (int key : typed) keys({key});
        keys({enter, '.'});
        EXPECT_EQ(browse_with(), '.');
        EXPECT_EQ(here(), expected.empty() ? fs::path(folder) : fs::path(folder) / expected) << expected;
    }
    fs::current_path(folder + "/start");
    keys({'\\'});
    type(windows_root + "\\media\\..\\media\\x");
    keys({enter, '.'});
    EXPECT_EQ(browse_with(), '.');
    EXPECT_EQ(here(), fs::path(folder) / "media" / "x");
}

// A path longer than the field scrolls inside it, on row 2 alone, and is
// entered whole; one that cannot be entered says why in its place until a
// key is pressed, and the folder shown stays.
TEST_F(BrowserTest, ALongTypedPathStaysInItsFieldAndOneNotEnteredSaysWhy) {
    make_folder("start");
    // Nine names of 49 letters joined by '/' take 9 x 49 + 8 = 449 bytes; with "../" that is 452.
    std::string deep;
    for (int level = 0; level < 9; ++level)
        deep += (level > 0 ? "/" : "") + std::string(49, static_cast<char>('a' + level));
    make_folder(deep);
    const std::string typed = "../" + deep;
    ASSERT_EQ(typed.size(), 452U);
    fs::current_path(folder + "/start");
    keys({'\\'});
    type(typed);
    keys({enter, '.'});
    EXPECT_EQ(browse_with(), '.');
    EXPECT_EQ(here(), fs::path(folder) / deep);
    // After the '\\' and the 452 typed keys the field shows the path's last 66 characters, two
    // blanks and the frame.
    const ScreenShot& typing = seen_at_key(1 + typed.size());   // just before Enter
    EXPECT_EQ(typing.text_at(12, 2, 69), typed.substr(typed.size() - 66) + "  \xBA");
    EXPECT_EQ(typing.text_at(1, 3, 1), "\xCC") << "the row under the field is the frame's";

    fs::current_path(folder + "/start");
    keys({'\\'});
    type("nope");
    keys({enter, keycode::prefix_extended, down, '.'});
    EXPECT_EQ(browse_with(), '.');
    EXPECT_EQ(here(), fs::path(folder) / "start");
    const std::string why = "Impossibile trovare il percorso specificato.";
    // 455 keys in the first walk ('\\', 452 characters, Enter, '.'), then '\\' and "nope" make 460
    // before the second Enter. The message is still shown after the extended prefix that follows.
    const size_t enter_key = 1 + typed.size() + 2 + 5;   // the keys of the first walk, then \\ and "nope"
    EXPECT_EQ(seen_at_key(enter_key + 1).text_at(12, 2, static_cast<int>(why.size())), why);
    EXPECT_EQ(seen_at_key(enter_key + 2).text_at(12, 2, static_cast<int>(why.size())), why)
        << "shown until a key is pressed";
}

TEST_F(BrowserTest, HelpWindow) {
    keys({'x'});
    run([] {
        help_window();
        return 0;
    });
    EXPECT_EQ(keys_left(), 0u);
    EXPECT_EQ(text_at(10, 2, 6), "\xDA[ESC]");
    EXPECT_EQ(text_at(32, 2, 15), "Browse commands");
    const std::pair<int, std::string> lines[] = {
        {4, "* per visualizzare tutte le estensioni"},
        {6, "\\ per cambiare la directory corrente"},
        {8, "INVIO per selezionare un file o una directory"},
        {10, "l per visualizzare i nomi completi (NO dal prompt)"},
        {12, "r per visualizzare il readme del browser"},
        {14, "Pag\x1E \x1F per cambiare pagina dell'elenco"},
        {16, ". per selezionare una directory"},
        {20, "? per visualizzare questo help"},
    };
    for (const auto& [y, text] : lines) {
        EXPECT_EQ(text_at(12, y, static_cast<int>(text.size())), text) << y;
        // The key part is the text up to the first blank; on row 14 it is "Pag\x1E \x1F", which
        // holds a blank of its own, so its length of 6 is given.
        const int key_length = y == 14 ? 6 : static_cast<int>(text.find(' '));
        EXPECT_TRUE(attrs_are(12, y, key_length, 116)) << y;
        EXPECT_TRUE(attrs_are(12 + key_length, y, static_cast<int>(text.size()) - key_length, 127)) << y;
    }
    EXPECT_EQ(text_at(11, 18, 58), std::string(58, ' '));

    // In the browser the window's key is not looked at; then it lists anew.
    make_files(2);
    // Help opens over the page and closes on Esc; the browser then lists anew, keeps the glyph on
    // the second entry, and leaves row 4 clear.
    keys({down, '?', esc, '.'});
    EXPECT_EQ(browse_with(), '.');
    EXPECT_EQ(commands, (std::vector<std::string>{NORMAL_LISTING, NORMAL_LISTING}));
    EXPECT_EQ(entry_at(4), "");
    EXPECT_EQ(glyph_row(), 6);
}

TEST_F(BrowserTest, StarSetsTheFilter) {
    // '*' replaces the start filter "abc" with "*" and lists anew.
    keys({'*', '.'});
    EXPECT_EQ(browse_with("abc"), '.');
    EXPECT_EQ(filter, "*");
    EXPECT_EQ(commands, (std::vector<std::string>{NORMAL_LISTING, NORMAL_LISTING}));
}

TEST_F(BrowserTest, ListingThatCannotBeWrittenShowsNoEntries) {
    make_files(3);
    // With the drive C: folder gone no listing can be written; the message then stands alone on
    // row 5, and neither Enter nor 'l' enters or chooses it.
    drive_c_remove();
    keys({enter, 'l', enter, '.'});
    EXPECT_EQ(browse_with(), '.');
    EXPECT_EQ(text_at(2, 25, 7), "Pag 1/1");
    EXPECT_EQ(entry_at(5), "Impossibile creare l'elenco della cartella");
}

// A folder's name reaches lcd as a value, never as command text: the name
// `x" > victim` creates or truncates no file.
TEST_F(BrowserTest, AFolderNameInLongNameModeIsNoCommandText) {
    // The folder name holds a '"' and a '>'. The observer shows it quoted as it would be typed,
    // but lcd gets it as one value, so "victim" keeps its content and no other name appears.
    make_folder("x\" > victim");
    write_file("victim", "kept");
    keys({'l', down, enter, esc});
    EXPECT_EQ(browse_with(), 0);
    EXPECT_EQ(commands[4], "lcd \"x\" > victim\"");
    EXPECT_EQ(names_here(), (std::vector<std::string>{"victim", "x\" > victim"}));
    EXPECT_EQ(content_of("victim"), "kept");
}

// Names with control bytes, and names and folders longer than their field:
// each entry stays on its own row between the frame's sides, the bytes that
// would move the cursor shown as '?', the others as their glyphs.
TEST_F(BrowserTest, ControlBytesAndLongNamesStayInsideTheirField) {
    const std::string longest(255, 'n');
    for (const std::string& name : {std::string("a\tb"), std::string("c\rd"),
                                    std::string("e\x01"
                                                "f\a"),
                                    std::string("g\nh\b"), longest}) {
        write_file(name, "");
    }
    const std::string deep(200, 'm');
    // The first browse starts inside the 200-byte folder, so row 2 must cut that path at the
    // frame.
    make_folder(deep);
    fs::current_path(folder + "/" + deep);
    keys({'.'});
    EXPECT_EQ(browse_with(), '.');
    fs::current_path(folder);
    keys({'.'});
    EXPECT_EQ(browse_with(), '.');
    // Tab, CR, LF, BEL and backspace are shown as '?', while 0x01 keeps its glyph; the two long
    // names are cut to 77 characters, and "mmm..." sorts before "nnn...".
    const std::vector<std::string> shown = {"a?b", "c?d", "e\001f?", "g?h?", deep.substr(0, 77), std::string(77, 'n')};
    for (size_t i = 0; i < shown.size(); ++i) {
        const int row = 5 + static_cast<int>(i);
        EXPECT_EQ(text_at(3, row, 78), shown[i] + std::string(77 - shown[i].size(), ' ') + "\xBA") << row;
    }
    EXPECT_EQ(text_at(1, 11, 80), "\xBA" + std::string(78, ' ') + "\xBA");
    EXPECT_EQ(seen_at_key(0).text_at(80, 2, 1), "\xBA") << "a long folder shown is cut too";
    EXPECT_EQ(seen_at_key(0).text_at(1, 3, 1), "\xCC");
}
