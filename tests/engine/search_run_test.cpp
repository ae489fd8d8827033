// The scan's matching rules, one archive at a time, as the search run
// applies them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/count_file.h"
#include "engine/search_run.h"
#include "tests/engine/engine_test.h"
#include "tests/engine/scan_reference.h"

using ScanTest = FolderTest;

TEST_F(ScanTest, MatchesLinesBehindTheirPrefixWithoutRegardToCase) {
    struct Case {
        std::string archive, word;
        int hits;
        std::string lines, word_after;
    };
    const std::string long_name(300, 'x');
    const Case cases[] = {
        {MEDIUM, "HELP", 2, "concerto - help.mp3:help.txt:", "help"},
        {MEDIUM, "mp3", 1, "concerto - help.mp3:", "mp3"},
        {MEDIUM, "musica", 1, "musica:", "musica"},
        {MEDIUM, "d:", 1, "d:.:", "d:"},
        {MEDIUM, "nothing", 0, "", "nothing"},
        {crlf({"|   |   -rapporto.doc"}), "rap", 1, "rapporto.doc:", "rap"},
        {crlf({"|   |   -rapporto.doc"}), "-", 0, "", "-"},
        {crlf({"+---a-b"}), "-", 1, "a-b:", "-"},
        {crlf({"    ab ab ab"}), "AB", 1, "ab ab ab:", "ab"},
        {crlf({"|   ", "", "   ", "\\---"}), " ", 0, "", " "},
        {crlf({"Citt\x85.txt", "CITT\xB7.txt"}), "citt\x85", 1, "citt\x85.txt:", "citt\x85"},
        {crlf({"a\xFF"
               "b",
               "x\x1Ay", "after"}),
         "after", 1, "after:", "after"},
        {crlf({"a\xFF"
               "b"}),
         "\xFF", 1,
         "a\xFF"
         "b:",
         "\xFF"},
        {"ok\r\nlast line ok", "ok", 2, "ok:last line ok:", "ok"},   // a last line without its line end counts
        {"", "Word", 0, "", "Word"},                                 // nothing compared: the word stays
        {"one\ntwo\r\n", "O", 2, "one:two:", "o"},                   // a lone LF ends a line too
        {"a\rb\r\n", "a\rb", 1, "a\rb:", "a\rb"},                    // a lone CR is an ordinary byte
        {"x\r\r\n", "x\r", 1, "x\r:", "x\r"},
        {crlf({"|   " + long_name + "Z"}), "xz", 1, long_name + "z:", "xz"},
        // A matched line longer than 4 KiB is kept for display cut to its first 4 KiB.
        {crlf({"|   " + std::string(5000, 'x') + "Z", "next"}), "xz", 1, std::string(4096, 'x') + ":", "xz"},
    };
    for (const Case& c : cases) {
        write_file("a.txt", c.archive);
        const SearchedArchive found = search_one("a.txt", c.word);
        EXPECT_EQ(found.count, c.hits) << c.word;
        EXPECT_EQ(found.lines, c.lines) << c.word;
        EXPECT_EQ(found.keyword_shown, c.word_after) << c.word;
    }
}

TEST_F(ScanTest, LinesAndWordsAcrossBlockBoundaries) {
    // Lines of 100 bytes around the 1 MiB read size, some of them matched.
    std::string archive;
    std::string expected;
    int hits = 0;
    for (int i = 0; i < 30000; ++i) {
        std::string name = "|   file" + std::to_string(i) + (i % 997 == 0 ? "NeEdLe" : "straw");
        name.resize(98, 'x');
        archive += name + "\r\n";
        if (i % 997 == 0) {
            std::string line = name.substr(4);
            for (char& ch : line) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            expected += line + ":";
            ++hits;
        }
    }
    write_file("big.txt", archive);
    const SearchedArchive found = search_one("big.txt", "needle");
    EXPECT_EQ(found.count, hits);
    EXPECT_EQ(found.lines, expected);
}

TEST_F(ScanTest, LinesPutTogetherAcrossBlocksAreJudgedLikeTheOthers) {
    // Lines of many lengths, so that block ends fall on lines of both kinds:
    // a hyphen in the name matches, a hyphen in the prefix alone does not.
    std::string archive;
    std::string expected;
    int hits = 0;
    for (int i = 0; i < 40000; ++i) {
        const std::string name(static_cast<size_t>(1 + i % 37), static_cast<char>('A' + i % 26));
        if (i % 2 == 0) {
            archive += "|   +---" + name + "-X\r\n";
            std::string lowered = name + "-x";
            for (char& ch : lowered) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            expected += lowered + ":";
            ++hits;
        } else {
            archive += "|   +---" + name + "\r\n";
        }
    }
    write_file("dash.txt", archive);
    const SearchedArchive found = search_one("dash.txt", "-");
    EXPECT_EQ(found.count, hits);
    EXPECT_EQ(found.lines, expected);
}

TEST_F(ScanTest, ConfrontCountsOccurrencesWithoutOverlap) {
    struct Case {
        std::string word, line;
        int count;
    } cases[] = {
        {"Help", "Concerto - Help.mp3", 1},
        {"txt", "readme.txt", 1},
        {"ab", "aab.doc", 1},
        {"ab", "ab ab", 2},
        {"ab", "a b", 0},
        {"aa", "aaaa", 2},
        {"aa", "aaa", 1},
        {"", "anything", 0},
        {"long word", "long", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(confront(c.word, c.line), c.count) << c.word << " in " << c.line;
    }
}

// An archive that cannot be opened comes back as such, with nothing found
// and the keyword as typed.
TEST_F(ScanTest, AnArchiveThatCannotBeOpenedComesBackUnopened) {
    std::filesystem::create_directory(folder + "/cartella.txt");
    for (const char* name : {"missing.txt", "cartella.txt"}) {
        const SearchedArchive found = search_one(name, "X");
        EXPECT_FALSE(found.opened) << name;
        EXPECT_EQ(found.count, 0) << name;
        EXPECT_EQ(found.lines, "") << name;
        EXPECT_EQ(found.keyword_shown, "X") << name;
    }
}

TEST_F(ScanTest, CountFileCountsLineEnds) {
    for (auto [content, lines] : std::vector<std::pair<std::string, int>>{
             {"", 0}, {"a\r\nb\r\n", 2}, {"a\r\nb", 1}, {"a\nb\n\n", 3}, {"\r\r", 0}}) {
        write_file("count.txt", content);
        EXPECT_EQ(CountFile("count.txt"), lines) << content;
    }
    EXPECT_EQ(CountFile("absent.txt"), 0);
}
