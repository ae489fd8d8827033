/*
 * Drives the interactive search screen with scripted keys over archive files written into the
 * fixture's folder. The screen lists the archives through the shell command, scans each one for
 * the lower-cased keyword, shows a progress bar and per-archive counts on a two-column grid, and
 * then waits for a key. That key decides whether to leave or start a new cycle. Results land in
 * list_res, and counter() tracks the index of the last one, which is -1 when there is none. Tests
 * check the screen cells, the commands recorded by the shell, the status returned, and that no
 * scripted key is left over.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "results/result_list.h"
#include "search/search_screen.h"
#include "shell/drive_c.h"
#include "tests/console_fixture.h"
#include "tests/engine/engine_test.h"

namespace {

// Raw key codes as read_key returns them.
constexpr int ENTER = 13;
constexpr int ESC = 27;
constexpr int BACKSPACE = 8;

}   // namespace

using SearchScreenTest = ConsoleTest;

// ESC at the keyword prompt returns 1 at once and issues no shell command.
TEST_F(SearchScreenTest, DrawsTheSearchScreen) {
    keys({ESC});
    EXPECT_EQ(run([this] { return search_screen(); }), 1);
    EXPECT_EQ(text_at(31, 2, 18), "Ombrev Finder v2.0");
    EXPECT_EQ(console_cell(1, 1).ch, 0xC9);
    EXPECT_EQ(text_at(3, 5, 32), "Inserisci la parola da ricercare");
    EXPECT_TRUE(attrs_are(3, 5, 32, 14));
    EXPECT_EQ(text_at(3, 6, 2), "\x10 ");
    EXPECT_TRUE(attrs_are(3, 6, 2, 10));
    EXPECT_EQ(text_at(1, 25, 80), " Premi INVIO per analizzare i risultati - \\ per il menu principale - [ESC]      ");
    EXPECT_TRUE(attrs_are(1, 25, 42, 112));
    // The backslash in the footer is drawn in 7 × 16 + 4 = 116, and the rest of the bar in 112.
    EXPECT_EQ(attr_at(43, 25), 116);
    EXPECT_TRUE(attrs_are(44, 25, 36, 112));
    EXPECT_EQ(attr_at(80, 25), 7);
    EXPECT_EQ(wherex(), 5);
    EXPECT_EQ(wherey(), 6);
    EXPECT_TRUE(commands.empty());
}

TEST_F(SearchScreenTest, KeywordEchoFullStopAndBackspace) {
    type("a.b");
    keys({BACKSPACE, ESC});
    EXPECT_EQ(run([this] { return search_screen(); }), 1);
    // The full stop takes a cell shown blank in the keyword colours (31), the erased b cell gets
    // 15, and the cursor stays at column 7.
    EXPECT_EQ(text_at(5, 6, 3), "a  ");
    EXPECT_EQ(attr_at(5, 6), 31);
    EXPECT_EQ(attr_at(6, 6), 31);
    EXPECT_EQ(attr_at(7, 6), 15);   // the erased cell
    EXPECT_EQ(wherex(), 7);

    console_reset();
    // Backspace on an empty keyword erases nothing before the marker, so z is still echoed at
    // column 5.
    keys({BACKSPACE, BACKSPACE});
    type("z");
    keys({ESC});
    EXPECT_EQ(run([this] { return search_screen(); }), 1);
    EXPECT_EQ(text_at(3, 6, 3), "\x10 z");
    EXPECT_EQ(attr_at(3, 6), 10);   // the marker stays
    EXPECT_EQ(attr_at(4, 6), 31);   // the empty keyword's blank
    EXPECT_EQ(attr_at(5, 6), 31);
}

TEST_F(SearchScreenTest, BackslashOpensTheMenuAndTheKeywordGoesOn) {
    // The backslash opens the menu without joining the keyword, and after ESC closes it, typing
    // goes on at the same place: "abc".
    type("ab\\");
    keys({ESC});   // closes the menu
    type("c");
    keys({ESC});
    EXPECT_EQ(run([this] { return search_screen(); }), 1);
    EXPECT_EQ(text_at(3, 5, 32), "Inserisci la parola da ricercare");
    EXPECT_EQ(text_at(5, 6, 3), "abc");
    EXPECT_TRUE(attrs_are(5, 6, 3, 31));

    console_reset();
    // The first ESC closes the menu and the second leaves the screen, with the cursor back at the
    // keyword's start.
    keys({'\\', ESC, ESC});
    EXPECT_EQ(run([this] { return search_screen(); }), 1);
    EXPECT_EQ(attr_at(4, 6), 31);
    EXPECT_EQ(wherex(), 5);
    EXPECT_EQ(wherey(), 6);
}

// Only visible .txt files are listed, so nota.doc and .nascosto.txt are skipped. vuoto.txt matches
// nothing and is left out. The two results follow the listing's order, and the keyword is shown in
// lower case.
TEST_F(SearchScreenTest, SearchShowsCountsCompletionAndLowerCasedKeyword) {
    write_file("disco1.txt", MEDIUM);
    write_file("vuoto.txt", crlf({"D:.", "\\---Altro"}));
    write_file("100%.txt", crlf({"|   help me"}));
    write_file("nota.doc", MEDIUM);
    write_file(".nascosto.txt", MEDIUM);
    type("HELP");
    keys({ENTER, 'x'});
    EXPECT_EQ(run([this] { return search_screen(); }), 0);
    EXPECT_EQ(commands, std::vector<std::string>{"dir /b *.txt > c:/dir.txt"});
    // counter() is 1 with two results: it is the last result's index.
    EXPECT_EQ(counter(), 1);
    ASSERT_EQ(list_res.size(), 2u);
    EXPECT_EQ(list_res[0].supporto, "100%.txt");
    EXPECT_EQ(list_res[1].supporto, "disco1.txt");
    EXPECT_EQ(list_res[1].trovate, 2);
    EXPECT_EQ(entries_of(list_res[1]), "concerto - help.mp3:help.txt:");
    EXPECT_SCREEN(3, 7, "1 parole trovate in 100%.txt  ");
    EXPECT_SCREEN(3, 8, "2 parole trovate in disco1.txt  ");
    EXPECT_SCREEN(3, 5, "Ricerca completata: 2 supporti con risultati per \"help\"");
    EXPECT_TRUE(attrs_are(3, 5, 20, 14));
    EXPECT_TRUE(attrs_are(23, 5, 31, 7));
    // After the search the progress bar's row is blanked.
    EXPECT_EQ(text_at(15, 4, 55), std::string(55, ' '));
    EXPECT_EQ(text_at(2, 6, 79), std::string(77, '\xC4') + " \xBA");
    EXPECT_EQ(text_at(2, 25, 22), "Premi INVIO per analiz");
}

// The percentage is done × 100 / total in integers, so 1 of 7 gives 14 and 2 of 3 gives 66. The
// bar fills percent / 2 of its 50 cells.
TEST_F(SearchScreenTest, ProgressBarAdvancesPerArchive) {
    for (int archives : {3, 7}) {
        std::filesystem::current_path("/");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        std::filesystem::current_path(folder);
        console_reset();
        for (int i = 0; i < archives; ++i) write_file("m" + std::to_string(i) + ".txt", crlf({"D:.", "nulla"}));
        std::vector<std::string> lines;
        std::vector<int> fills;
        during_work([&] {
            lines.push_back(text_at(3, 5, 40));
            const std::string bar = text_at(15, 4, 50);
            fills.push_back(static_cast<int>(std::count(bar.begin(), bar.end(), '\xDB')));
            EXPECT_EQ(std::count(bar.begin(), bar.end(), '\xB0') + fills.back(), 50);
            // While an archive is searched, the footer shows the interrupt hint in place of the
            // usual prompt.
            EXPECT_EQ(text_at(2, 25, 35), "In caso di problemi premere CTRL+C ");
        });
        type("zz");
        keys({ENTER, 'N'});
        EXPECT_EQ(run([this] { return search_screen(); }), 0);
        const std::vector<int> percents =
            archives == 3 ? std::vector<int>{33, 66, 100} : std::vector<int>{14, 28, 42, 57, 71, 85, 100};
        ASSERT_EQ(lines.size(), percents.size());
        for (size_t i = 0; i < percents.size(); ++i) {
            const std::string line =
                "Ricerca in corso in m" + std::to_string(i) + ".txt . . ." + std::to_string(percents[i]) + " % ";
            EXPECT_EQ(lines[i].substr(0, line.size()), line);
            EXPECT_EQ(fills[i], percents[i] / 2);
        }
        during_work(nullptr);
    }
}

// The grid has 17 rows (7 to 23) in each of two columns, 34 places in all. The 35th medium wraps
// to the first place, over m01, and counter() ends at 34.
TEST_F(SearchScreenTest, GridPlacesMediaInTwoColumnsAndWrapsAtThe35th) {
    for (int i = 1; i <= 35; ++i) {
        write_file((i < 10 ? "m0" : "m") + std::to_string(i) + ".txt", crlf({"|   trovato"}));
    }
    type("trovato");
    keys({ENTER, ESC});
    EXPECT_EQ(run([this] { return search_screen(); }), 0);
    EXPECT_EQ(counter(), 34);
    EXPECT_EQ(text_at(3, 7, 27), "1 parole trovate in m35.txt");   // the 35th over the first
    EXPECT_EQ(text_at(3, 8, 27), "1 parole trovate in m02.txt");
    EXPECT_EQ(text_at(3, 23, 27), "1 parole trovate in m17.txt");
    EXPECT_EQ(text_at(40, 7, 27), "1 parole trovate in m18.txt");
    EXPECT_EQ(text_at(40, 23, 27), "1 parole trovate in m34.txt");
}

// An archive cut while the search reads it keeps its place on the grid,
// its count marked as unsure. The search reads the archive on its own
// thread or on the one that scans ahead, and only the first is cut in the
// middle (the cut comes with the screen's refresh): the search is run again
// until it was, and each run's line must tell how its archive was read.
TEST_F(SearchScreenTest, AnArchiveCutDuringTheSearchHasItsCountMarked) {
    // An archive of over 2 MiB, so that cutting it to half drops matching lines.
    std::string archive = "D:.\r\n";
    while (archive.size() < (2u << 20)) archive += "|   foto " + std::to_string(archive.size()) + ".jpg\r\n";
    // a.txt is a folder and cannot be opened; its failure report waits for a key before b.txt is
    // reached.
    std::filesystem::create_directory("a.txt");   // cannot be opened: b.txt waits for its key
    bool cut_seen = false;
    // A run may read b.txt on the thread that scans ahead, where the cut comes too late, so the
    // test repeats up to 50 times until one run is cut.
    for (int run_number = 0; run_number < 50 && !cut_seen; ++run_number) {
        write_file("b.txt", archive);
        bool cut = false;
        // The hook runs at every screen refresh, so the flag makes each run truncate the file only
        // once.
        during_work([&] {
            if (cut) return;
            cut = true;
            std::filesystem::resize_file("b.txt", archive.size() / 2);
        });
        console_reset();
        list_res.clear();
        type("foto");
        // The first 'x' answers a.txt's failure report and the second is the key after the search.
        keys({ENTER, 'x', 'x'});
        EXPECT_EQ(run([this] { return search_screen(); }), 0);
        ASSERT_EQ(list_res.size(), 1u);
        const bool whole = list_res[0].places.read_whole;
        const std::string count = std::to_string(list_res[0].trovate);
        // An archive that was not read whole shows "?" after its count, and the count is whatever
        // was found before the cut.
        EXPECT_SCREEN(3, 7, count + (whole ? "" : "?") + " parole trovate in b.txt  ");
        EXPECT_SCREEN(3, 8, std::string(30, ' '));
        cut_seen = !whole;
    }
    during_work(nullptr);
    EXPECT_TRUE(cut_seen);
}

TEST_F(SearchScreenTest, KeysAfterTheSearchDecideTheNextCycleOrTheExit) {
    write_file("a.txt", MEDIUM);
    struct Case {
        int key;
        int status;
        bool new_cycle;
    } cases[] = {{ESC, 0, false}, {'N', 0, false}, {ENTER, 0, false}, {'n', 1, true}};
    for (const Case& c : cases) {
        console_reset();
        type("foto");
        keys({ENTER, c.key});
        if (c.key == ENTER) keys({ESC});   // Esc leaves the results viewer
        if (c.new_cycle) keys({ESC});
        EXPECT_EQ(run([this] { return search_screen(); }), c.status) << c.key;
        EXPECT_EQ(keys_left(), 0u);
    }
}

TEST_F(SearchScreenTest, EnterOnAnEmptyKeywordClearsTheResultsAndStartsOver) {
    write_file("a.txt", MEDIUM);
    type("help");
    // 'n' starts a second cycle, and ENTER on its empty keyword clears the results; two shell
    // commands are recorded by the end.
    keys({ENTER, 'n', ENTER, ESC});
    EXPECT_EQ(run([this] { return search_screen(); }), 1);
    EXPECT_EQ(commands.size(), 2u);
    EXPECT_EQ(counter(), -1);
    EXPECT_TRUE(list_res.empty());
}

TEST_F(SearchScreenTest, AFunctionKeyEndsTheKeywordAndItsSecondCodeIsTheNextKey) {
    write_file("a.txt", MEDIUM);
    type("help");
    // 0 followed by 59 ends the keyword like ENTER, and 59 is then taken as the key after the
    // search.
    keys({0, 59});
    EXPECT_EQ(run([this] { return search_screen(); }), 0);
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(keys_left(), 0u);
}

TEST_F(SearchScreenTest, TheTwoHundredthCharacterStartsTheSearch) {
    write_file("a.txt", crlf({"|   " + std::string(210, 'q')}));
    // The keyword's 200th character starts the search with no ENTER, and matching ignores case, so
    // the one archive's line of q's is found.
    type(std::string(200, 'Q'));
    keys({ESC});
    EXPECT_EQ(run([this] { return search_screen(); }), 0);
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(entries_of(list_res[0]), std::string(210, 'q') + ":");
}

TEST_F(SearchScreenTest, UnreadableArchivesAndAMissingListing) {
    write_file("a.txt", MEDIUM);
    std::filesystem::create_directory(folder + "/b.txt");
    write_file("c.txt", MEDIUM);
    type("help");
    // b.txt is a folder and cannot be read; 'k' answers its report, and c.txt is still searched,
    // so counter() is 1.
    keys({ENTER, 'k', ESC});
    EXPECT_EQ(run([this] { return search_screen(); }), 0);
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(list_res[1].supporto, "c.txt");

    // Without the temporary folder the listing cannot be written or read.
    console_reset();
    // With the private folder gone, the listing fails, so no archive is searched and counter()
    // stays -1. The same keys are still all consumed.
    drive_c_remove();
    type("help");
    keys({ENTER, 'k', ESC});
    EXPECT_EQ(run([this] { return search_screen(); }), 0);
    EXPECT_EQ(counter(), -1);
    EXPECT_SCREEN(3, 5, "Ricerca completata: 0 supporti con risultati per \"help\"");
    EXPECT_EQ(console_cell(1, 1).ch, 0xC9);   // nothing scrolled
    EXPECT_EQ(keys_left(), 0u);
}
