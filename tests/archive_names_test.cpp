// Archive names that are not plain text: control bytes, names longer than
// their field, characters that code page 850 cannot show.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "results/result_list.h"
#include "results/visual_res.h"
#include "search/search_screen.h"
#include "tests/console_fixture.h"

namespace {

const std::string RULE = std::string(77, '\xC4') + " \xBA";   // row 6 from column 2

struct Named {
    std::string on_disk;   // the file's name as the system spells it
    std::string shown;     // as the listing and the screen show it
    std::string line;      // its one matching line
};

// Sorted as the listing sorts them.
const std::vector<Named> NAMES = {
    {"a\tb.txt", "a\tb.txt", "tab"},
    {"c\rd.txt", "c?d.txt", "cr"},
    {"e\nf.txt", "e?f.txt", "lf"},
    {"g\b\a\x1Bh.txt", "g\b\a\x1Bh.txt", "controls"},
    {"lunghissimo-nome-di-archivio\t\t\t.txt", "lunghissimo-nome-di-archivio\t\t\t.txt", "long"},
    {"x\xE2\x82\xAC.txt", "x?.txt", "euro"},      // U+20AC: no glyph in code page 850
    {"x\xE2\x82\xBF.txt", "x?.txt", "bitcoin"},   // U+20BF: none either
    {"x\xFF.txt", "x?.txt", "latin"},             // not UTF-8 at all
};

}   // namespace

using ArchiveNamesTest = ConsoleTest;

// Each archive is opened by its own bytes, also where several read alike;
// its name is drawn cut to its field, every byte as a glyph, and nothing of
// the screen around the progress line and the grid is overdrawn.
TEST_F(ArchiveNamesTest, HostileNamesAreOpenedByTheirBytesAndKeepToTheirFields) {
    for (const Named& name : NAMES) write_file(name.on_disk, "D:.\r\n|   needle " + name.line + "\r\n");
    std::vector<std::string> progress_lines;
    bool rule_kept = true;
    during_work([&] {
        progress_lines.push_back(text_at(3, 5, 78));
        rule_kept = rule_kept && text_at(2, 6, 79) == RULE;
    });
    type("needle");
    keys({13, 27});
    EXPECT_EQ(run([this] { return search_screen(); }), 0);
    EXPECT_EQ(keys_left(), 0u);   // no archive failed to open

    ASSERT_EQ(list_res.size(), NAMES.size());
    for (size_t i = 0; i < NAMES.size(); ++i) {
        const Named& name = NAMES[i];
        EXPECT_EQ(list_res[i].supporto, name.shown) << i;
        EXPECT_EQ(entries_of(list_res[i]), "needle " + name.line + ":") << i;
        const std::string medium = "1 parole trovate in " + name.shown.substr(0, 15) + "  ";
        EXPECT_SCREEN(3, 7 + static_cast<int>(i), medium);
        // Behind the line, up to the frame, the grid is blank.
        EXPECT_EQ(
            text_at(3 + static_cast<int>(medium.size()), 7 + static_cast<int>(i), 77 - static_cast<int>(medium.size())),
            std::string(77 - medium.size(), ' '))
            << i;
    }
    EXPECT_TRUE(rule_kept);
    ASSERT_FALSE(progress_lines.empty());
    for (const std::string& line : progress_lines) {
        const bool one_of_ours = std::any_of(NAMES.begin(), NAMES.end(), [&](const Named& name) {
            const std::string start = "Ricerca in corso in " + name.shown.substr(0, 15) + " . . .";
            return line.compare(0, start.size(), start) == 0;
        });
        EXPECT_TRUE(one_of_ours) << line;
        EXPECT_EQ(line.back(), '\xBA');   // the frame at column 80
    }
    for (int row = 4; row <= 23; ++row) {   // below the title bar
        EXPECT_EQ(text_at(1, row, 1), "\xBA") << row;
        EXPECT_EQ(text_at(80, row, 1), "\xBA") << row;
    }
}

// The viewer's medium name: cut to columns 23 to 59, every byte a glyph.
TEST_F(ArchiveNamesTest, TheViewerShowsAHostileNameInsideItsField) {
    const std::string name = "a\tb\r\nc\b" + std::string(40, 'z') + ".txt";
    list_res.emplace_back(1, name, "riga:");
    keys({27});
    EXPECT_EQ(run([this] { return view_results(); }), 27);
    EXPECT_SCREEN(23, 5, ("Voce trovata in " + name).substr(0, 37));
    EXPECT_SCREEN(60, 5, "Supporto 1/1 ");
    EXPECT_EQ(text_at(2, 6, 79), RULE);
    EXPECT_SCREEN(4, 7, "riga ");
}
