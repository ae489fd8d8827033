#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/hit_paths.h"
#include "results/result_list.h"
#include "results/visual_res.h"
#include "screen/keys.h"
#include "search/search_screen.h"
#include "tests/console_fixture.h"

namespace {

using keycode::enter;
using keycode::esc;

std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

const std::string LONG_FOLDER = "Una cartella dal nome molto lungo, che da sola riempie quasi il campo";

// 17 hits: a full sub-page and one of a single row, the last path longer than a row.
std::string medium() {
    std::vector<std::string> lines = {"D:.", "|   help radice.txt", "+---Musica", "|       Concerto - Help.mp3"};
    for (int i = 1; i <= 14; ++i) lines.push_back("|       help" + std::to_string(100 + i) + ".txt");
    lines.push_back("|       ");
    lines.push_back("\\---" + LONG_FOLDER);
    lines.push_back("        +help finale.txt");
    return crlf(lines);
}

std::vector<std::string> expected_paths() {
    std::vector<std::string> paths = {"help radice.txt", "Musica/Concerto - Help.mp3"};
    for (int i = 1; i <= 14; ++i) paths.push_back("Musica/help" + std::to_string(100 + i) + ".txt");
    paths.push_back(LONG_FOLDER + "/+help finale.txt");
    return paths;
}

std::string page_row(const std::string& shown) {
    return "\xBA  " + shown + std::string(74 - shown.size(), ' ') + "  \xBA";
}

// The path view's page: the sub-page's paths, blank rows below them.
void expect_path_page(const ScreenShot& shot, size_t first) {
    const std::vector<std::string> paths = expected_paths();
    for (int r = 0; r < 16; ++r) {
        const size_t i = first + static_cast<size_t>(r);
        const std::string want = i < paths.size() ? page_row(shown_path(paths[i])) : page_row("");
        EXPECT_EQ(shot.row(7 + r), want) << "row " << 7 + r;
    }
}

using PathViewTest = ConsoleTest;

// 'p' switches the whole viewer to the paths and back, on the same medium
// and sub-page; the entry view comes back cell for cell as it was, and
// any other key still shows the first sub-page.
TEST_F(PathViewTest, PSwitchesBetweenEntriesAndPathsKeepingTheSubPage) {
    write_file("disco1.txt", medium());
    type("help");
    keys({enter, enter});
    keys({keycode::prefix_extended, keycode::right});   // entries, second sub-page
    keys({'p', 'p', 'x', 'p', 'x', esc});
    EXPECT_EQ(run([this] { return search_screen(); }), 0);
    ASSERT_EQ(list_res.size(), 1u);
    ASSERT_EQ(list_res[0].trovate, 17);

    const ScreenShot& entries_first = seen_at_key(6);
    const ScreenShot& entries_second = seen_at_key(8);
    const ScreenShot& paths_second = seen_at_key(9);
    const ScreenShot& entries_again = seen_at_key(10);
    const ScreenShot& entries_first_again = seen_at_key(11);
    const ScreenShot& paths_first = seen_at_key(12);
    const ScreenShot& paths_first_again = seen_at_key(13);

    EXPECT_EQ(entries_first.text_at(3, 5, 18), "Dettagli ricerca: ");
    EXPECT_EQ(entries_first.row(7), page_row("help radice.txt"));
    for (const ScreenShot* shot : {&paths_second, &paths_first, &paths_first_again}) {
        EXPECT_EQ(shot->text_at(3, 5, 18), "Percorsi trovati: ");
        EXPECT_TRUE(shot->attrs_are(3, 5, 18, 14));
        EXPECT_EQ(shot->text_at(23, 5, 57), entries_first.text_at(23, 5, 57));
        EXPECT_EQ(shot->row(25), entries_second.row(25));
    }
    expect_path_page(paths_second, 16);
    EXPECT_EQ(paths_second.row(23), page_row(""));
    EXPECT_EQ(paths_second.row(7), page_row("..." + expected_paths()[16].substr(expected_paths()[16].size() - 71)));
    expect_path_page(paths_first, 0);
    EXPECT_EQ(paths_first.text_at(3, 23, 18), "   \x1F          \x1F ->");
    expect_path_page(paths_first_again, 0);
    for (int y = 1; y <= 25; ++y) {
        EXPECT_EQ(entries_again.row(y), entries_second.row(y)) << "row " << y;
        EXPECT_EQ(entries_first_again.row(y), entries_first.row(y)) << "row " << y;
        for (int x = 1; x <= 80; ++x) {
            // The blank before the sub-page mark keeps the mark's colour
            // after a right arrow (nothing shows), and the plain one after
            // the viewer's blanking: a blank either way.
            if (x == 3 && y == 23) continue;
            EXPECT_EQ(entries_again.attr_at(x, y), entries_second.attr_at(x, y)) << x << "," << y;
        }
    }
}

// A medium of 131 sub-pages, more than the walk marks at once: a sub-page
// past the first mark shows the same hits in both views, and the right
// arrow on the last sub-page comes back to the first.
TEST_F(PathViewTest, SubPagesPastAMarkShowTheirOwnHits) {
    constexpr int HITS = 16 * 130 + 5;
    const auto name = [](int hit) { return "help" + std::to_string(10000 + hit) + ".txt"; };
    std::vector<std::string> lines = {"D:.", "\\---Musica"};
    for (int hit = 1; hit <= HITS; ++hit) lines.push_back("        " + name(hit));
    write_file("grande.txt", crlf(lines));
    type("help");
    keys({enter, enter});
    for (int i = 0; i < 129; ++i) keys({keycode::prefix_extended, keycode::right});
    keys({'p'});
    keys({keycode::prefix_extended, keycode::right, keycode::prefix_extended, keycode::right});
    keys({'p', esc});
    EXPECT_EQ(run([this] { return search_screen(); }), 0);
    ASSERT_EQ(list_res.size(), 1u);
    ASSERT_EQ(list_res[0].trovate, HITS);

    struct Shown {
        size_t key;   // the screen once this key was read
        bool paths;   // the path view
        int first;    // its first hit
    };
    const Shown shown[] = {
        {6 + 2 * 128, false, 16 * 128 + 1},   // the sub-page of the first mark
        {6 + 2 * 129, false, 16 * 129 + 1},   // the one after it
        {6 + 2 * 129 + 1, true, 16 * 129 + 1},
        {6 + 2 * 129 + 3, true, 16 * 130 + 1},   // the last, of five hits
        {6 + 2 * 129 + 5, true, 1},              // the first again
        {6 + 2 * 129 + 6, false, 1},
    };
    for (const Shown& s : shown) {
        const ScreenShot& shot = seen_at_key(s.key);
        for (int r = 0; r < 16; ++r) {
            const int hit = s.first + r;
            const std::string text = hit > HITS ? "" : s.paths ? shown_path("Musica/" + name(hit)) : name(hit);
            EXPECT_EQ(shot.row(7 + r), page_row(text)) << "key " << s.key << ", row " << 7 + r;
        }
    }
}

// The paths of the search's hits are not those of an archive changed or
// removed since: row 7 says so; an archive changed on one medium leaves the
// others' paths alone, and Page Down / Page Up keep the path view.
TEST_F(PathViewTest, AnArchiveChangedOrRemovedSinceTheSearchIsReported) {
    write_file("a.txt", crlf({".", "|   help a.txt"}));
    write_file("b.txt", crlf({".", "+---Cartella", "|       help b.txt"}));
    write_file("c.txt", crlf({".", "|   help c.txt"}));
    type("help");
    keys({enter, 'x'});
    EXPECT_EQ(run([this] { return search_screen(); }), 0);
    ASSERT_EQ(counter(), 2);
    write_file("b.txt", crlf({".", "+---Cartella", "|       help b.txt", "|       altro.txt"}));
    std::filesystem::remove("c.txt");
    keys({'p', keycode::prefix_extended, keycode::page_down, keycode::prefix_extended, keycode::page_down, esc});
    EXPECT_EQ(run([this] { return view_results(); }), esc);
    // The keys read so far count on from the search's six.
    EXPECT_EQ(seen_at_key(7).row(7), page_row("Archivio modificato: ripeti la ricerca"));
    EXPECT_EQ(seen_at_key(7).row(8), page_row(""));
    EXPECT_EQ(seen_at_key(9).text_at(60, 5, 13), "Supporto 2/3 ");
    EXPECT_EQ(seen_at_key(9).row(7), page_row("Archivio modificato: ripeti la ricerca"));
    EXPECT_EQ(seen_at_key(11).text_at(3, 5, 18), "Percorsi trovati: ");
    EXPECT_EQ(seen_at_key(11).row(7), page_row("help a.txt"));
}

// Every cell of two screens, text and colour.
void expect_same_screen(const ScreenShot& seen, const ScreenShot& before) {
    for (int y = 1; y <= 25; ++y) {
        EXPECT_EQ(seen.row(y), before.row(y)) << "row " << y;
        for (int x = 1; x <= 80; ++x) EXPECT_EQ(seen.attr_at(x, y), before.attr_at(x, y)) << x << "," << y;
    }
}

// Up and Down light a path of the page, wrapping round it, and leave the
// rest as it was; 'a' opens the lit hit's folder in its medium's tree with
// the hit under the cursor, and Esc there gives back the viewer's page as
// it was. Any other key shows the first sub-page with no path lit.
TEST_F(PathViewTest, ArrowsLightAPathAndAOpensItsFolder) {
    write_file("disco1.txt", medium());
    type("help");
    keys({enter, enter});
    keys({'p', 'P', 'P', 'H', 'H', 'a', esc, 'x', esc});
    EXPECT_EQ(run([this] { return search_screen(); }), 0);
    for (size_t key = 7; key <= 14; ++key) {
        if (key == 12) continue;   // the tree
        expect_path_page(seen_at_key(key), 0);
    }
    struct Lit {
        size_t key;
        int row;   // 0 for none
    };
    for (const Lit& lit : {Lit{7, 0}, Lit{8, 7}, Lit{9, 8}, Lit{10, 7}, Lit{11, 22}, Lit{13, 22}, Lit{14, 0}}) {
        for (int y = 7; y <= 22; ++y) {
            EXPECT_TRUE(seen_at_key(lit.key).attrs_are(4, y, 74, y == lit.row ? 112 : 7)) << lit.key << ", row " << y;
        }
    }
    const ScreenShot& tree = seen_at_key(12);
    EXPECT_EQ(tree.text_at(3, 2, 24), "Supporto: disco1/Musica ");
    EXPECT_EQ(tree.text_at(1, 19, 14), "\xBA\x10help114.txt ");
    EXPECT_EQ(tree.attr_at(2, 19), 10);
    expect_same_screen(seen_at_key(13), seen_at_key(11));
}

// From the second sub-page: the right arrow shows it with no path lit, and
// Esc on the tree comes back to it; a long folder's place shows its end.
TEST_F(PathViewTest, AFolderOpenedFromTheSecondSubPage) {
    write_file("disco1.txt", medium());
    type("help");
    keys({enter, enter});
    keys({'p', keycode::prefix_extended, keycode::right, 'P', 'a', esc, 'P', esc});
    EXPECT_EQ(run([this] { return search_screen(); }), 0);
    EXPECT_TRUE(seen_at_key(9).attrs_are(4, 7, 74, 7));
    EXPECT_TRUE(seen_at_key(10).attrs_are(4, 7, 74, 112));
    expect_path_page(seen_at_key(10), 16);
    const ScreenShot& tree = seen_at_key(11);
    const std::string place = "disco1/" + LONG_FOLDER;
    EXPECT_EQ(tree.text_at(13, 2, 68), "..." + place.substr(place.size() - 64) + "\xBA");
    EXPECT_EQ(tree.text_at(2, 5, 18), "\x10+help finale.txt ");
    expect_same_screen(seen_at_key(12), seen_at_key(10));
    expect_same_screen(seen_at_key(13), seen_at_key(10));   // Down wraps over the one path
}

}   // namespace

namespace {

// Keys typed while a medium's view is being entered: Esc stops the walk and
// leaves the viewer as Esc on a page does, the keys before it dropped; other
// keys are acted on once the view is shown (Page Down to the other medium).
TEST_F(PathViewTest, KeysTypedWhileEnteringAMedium) {
    write_file("a.txt", medium());
    write_file("b.txt", medium());
    struct Case {
        const char* what;
        std::initializer_list<int> typed;
        std::initializer_list<int> then;   // the script's keys after the viewer's Enter
        const char* medium_shown;          // the header's number when the viewer ended
    };
    const Case cases[] = {
        {"Esc", {'p', esc}, {}, "Supporto 2/2"},
        {"Page Down", {keycode::prefix_extended, keycode::page_down}, {esc}, "Supporto 1/2"},
    };
    for (const Case& c : cases) {
        list_res.clear();
        type("help");
        keys({enter, enter});
        keys(c.then);
        type_during_work(c.typed);
        EXPECT_EQ(run([this] { return search_screen(); }), 0) << c.what;
        EXPECT_EQ(keys_left(), 0u) << c.what;
        EXPECT_EQ(text_at(60, 5, 12), c.medium_shown) << c.what;
    }
}

}   // namespace

namespace {

// A tree of some 3 MB whose hits lie far apart: a heading, folders and
// files, one every few hundred lines, so that each sub-page starts past a
// mark of its own.
std::string spread_medium() {
    std::vector<std::string> lines = {"Elenco help delle cartelle", "D:."};
    for (int top = 0; top < 12; ++top) {
        lines.push_back("+---Cartella " + std::to_string(top));
        for (int sub = 0; sub < 3; ++sub) {
            lines.push_back("|   +---" + std::string(sub == 1 && top % 4 == 0 ? "help " : "") + "Sotto " +
                            std::to_string(sub));
            for (int file = 0; file < 2000; ++file) {
                const bool hit = file % 1700 == 5;
                lines.push_back("|   |       " + std::string(hit ? "help" : "documento") + std::to_string(file) +
                                ".dat");
            }
        }
    }
    return crlf(lines);
}

// A folder whose line is longer than a lookup reads, above hits.
std::string long_folder_medium() {
    std::vector<std::string> lines = {"D:.", "+---Breve", "|       help0.txt", "+---" + std::string(5000, 'L')};
    for (int i = 1; i <= 20; ++i) lines.push_back("|       help" + std::to_string(i) + ".txt");
    return crlf(lines);
}

// The path view of a medium whose hits the search placed looks their
// folders up: it shows the walk's screens cell for cell (paging over
// marks, wrapping round, a lit path and its folder opened), and where a
// lookup cannot be sure the walk shows them.
TEST_F(PathViewTest, LookedUpPathsShowTheWalksScreens) {
    using keycode::prefix_extended;
    const struct {
        const char* what;
        std::string archive;
        std::vector<std::string> first_rows;
    } cases[] = {
        {"spread", spread_medium(), {"Elenco help delle cartelle", "Cartella 0/Sotto 0/help5.dat"}},
        {"long folder", long_folder_medium(), {"Breve/help0.txt"}},
    };
    size_t read = 0;   // the keys read so far, by every screen run
    for (const auto& c : cases) {
        list_res.clear();
        write_file("disco.txt", c.archive);
        type("help");
        keys({enter, 'x'});
        EXPECT_EQ(run([this] { return search_screen(); }), 0) << c.what;
        read += 6;
        ASSERT_EQ(list_res.size(), 1u) << c.what;
        ASSERT_EQ(list_res[0].places.hit_lines.size(), static_cast<size_t>(list_res[0].trovate)) << c.what;
        const std::initializer_list<int> script = {'p',
                                                   prefix_extended,
                                                   keycode::right,
                                                   keycode::down,
                                                   keycode::down,
                                                   'a',
                                                   esc,
                                                   prefix_extended,
                                                   keycode::right,
                                                   prefix_extended,
                                                   keycode::right,
                                                   prefix_extended,
                                                   keycode::right,
                                                   esc};
        const size_t before = read;
        keys(script);
        EXPECT_EQ(run([this] { return view_results(); }), esc) << c.what;
        list_res[0].places.hit_lines.clear();   // now walked
        keys(script);
        EXPECT_EQ(run([this] { return view_results(); }), esc) << c.what;
        ASSERT_EQ(keys_left(), 0u) << c.what;
        read += 2 * script.size();
        for (size_t r = 0; r < c.first_rows.size(); ++r)
            EXPECT_EQ(seen_at_key(before + 1).row(7 + static_cast<int>(r)), page_row(c.first_rows[r])) << c.what;
        for (size_t key = 0; key < script.size(); ++key) {
            SCOPED_TRACE(std::string(c.what) + ", key " + std::to_string(key));
            expect_same_screen(seen_at_key(before + key), seen_at_key(before + script.size() + key));
        }
    }
}

}   // namespace
