#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_search.h"
#include "engine/search_run.h"
#include "results/result_list.h"
#include "screen/keys.h"
#include "search/search_screen.h"
#include "tests/console_fixture.h"
#include "text/utf8.h"

namespace {

struct Printed {
    int status;
    std::string out;
    std::string err;
};

std::string read_all(FILE* file) {
    std::rewind(file);
    std::string text;
    char block[4096];
    for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, got);
    std::fclose(file);
    return text;
}

Printed search_here(const std::string& word, bool count) {
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    const int status = command_search(word, SearchOutput{count, false}, out, err);
    return Printed{status, read_all(out), read_all(err)};
}

// The paths that `--search WORD` prints, and a success; of megabytes of
// them, where they first differ.
void expect_paths(const std::string& word, const std::string& expected) {
    const Printed paths = search_here(word, false);
    EXPECT_EQ(paths.status, 0) << word;
    if (expected.size() < 4096) {
        EXPECT_EQ(paths.out, expected) << word;
        return;
    }
    const auto differ = std::mismatch(paths.out.begin(), paths.out.end(), expected.begin(), expected.end());
    const auto at = static_cast<size_t>(differ.first - paths.out.begin());
    EXPECT_TRUE(paths.out == expected) << word << ": " << paths.out.size() << " bytes printed, " << expected.size()
                                       << " expected, first differing at " << at << ": " << paths.out.substr(at, 80)
                                       << " | " << expected.substr(at, 80);
}

using CommandSearchTest = ConsoleTest;

// The command line finds what the search screen finds, medium by medium
// and in the same order, for words of every kind without a full stop: case,
// a blank, a UTF-8 accent, a word in a root line with a colon.
TEST_F(CommandSearchTest, CountsAreTheSearchScreensAndPathsFollowTheHits) {
    // Archives in code page 850 (0x85 is à); the paths come out in UTF-8.
    write_file("b disco.txt",
               ".\r\n|   Help Me.txt\r\n+---Citt\x85\r\n|       help-citt\x85.doc\r\n|       \r\n\\---Altro\r\n        "
               "nulla\r\n");
    write_file("A.txt", "C:.\r\n+---help\r\n\\---z\r\n        HELP.TXT\r\n");
    write_file("c.TXT", "D:.\r\nLa cartella non contiene sottocartelle\r\n|   help\r\n");
    write_file("nota.doc", "help\r\n");
    write_file("vuoto.txt", "");
    for (const std::string& word : {std::string("HELP"), std::string("help me"), std::string("città"),
                                    std::string("d:"), std::string("assente")}) {
        list_res.clear();
        type(keyword_from_argument(word).value().text);
        keys({keycode::enter, 'x'});
        EXPECT_EQ(run([this] { return search_screen(); }), 0) << word;
        std::string screen_counts;
        for (const Elemento& medium : list_res) {
            screen_counts +=
                medium.supporto.substr(0, medium.supporto.size() - 4) + "\t" + std::to_string(medium.trovate) + "\n";
        }
        const Printed counts = search_here(word, true);
        EXPECT_EQ(counts.out, screen_counts) << word;
        EXPECT_EQ(counts.status, list_res.empty() ? 1 : 0) << word;
        EXPECT_EQ(counts.err, "");
    }
    expect_paths("help",
                 "A\thelp\n"
                 "A\tz/HELP.TXT\n"
                 "b disco\tHelp Me.txt\n"
                 "b disco\tCittà/help-città.doc\n"
                 "c\thelp\n");
}

// A medium of more records than are prepared for it ahead (256 KiB of its
// own, up to 16 MiB more while the media ahead hold no more) is printed
// whole, in order, its later hits under their own folders, between the
// media before and after it: a tree whose hits the scan places, a flat
// list, a tree of too many hits to place, and one of more records than the
// media ahead may hold.
TEST_F(CommandSearchTest, AMediumOfManyHitsIsPrintedWholeInOrder) {
    const struct {
        int folders;
        int files;
        size_t name_size;
        bool flat;
    } cases[] = {{2, 1000, 200, false}, {2, 1000, 200, true}, {50, 1000, 0, false}, {2, 45000, 200, false}};
    for (const auto& c : cases) {
        std::string archive = c.flat ? "." : "D:.";
        archive += "\r\n";
        std::string expected = "a\tfoto\n";
        for (int folder = 0; folder < c.folders; ++folder) {
            const std::string name = "Cartella " + std::to_string(folder);
            archive += c.flat ? "./" + name + "\r\n" : "+---" + name + "\r\n";
            for (int file = 0; file < c.files; ++file) {
                std::string file_name = "foto " + std::to_string(file);
                file_name += std::string(c.name_size, 'x') + ".jpg";
                archive += (c.flat ? "./" + name + "/" : "|       ") + file_name + "\r\n";
                expected += "b\t" + name + "/" + file_name + "\n";
            }
        }
        ASSERT_GT(expected.size(), size_t{1} << 18);
        write_file("a.txt", ".\r\n|   foto\r\n");
        write_file("b.txt", archive);
        write_file("c.txt", ".\r\n|   foto\r\n");
        expect_paths("foto", expected + "c\tfoto\n");
    }
}

// Records longer than the pieces that the records of the media ahead are
// held in are printed whole, between those before and after them.
TEST_F(CommandSearchTest, PathsLongerThanAPieceArePrintedWhole) {
    std::string archive = "D:.\r\n";
    std::string folders;
    for (int depth = 0; depth < 300; ++depth) {
        const std::string name = std::to_string(depth) + std::string(240, 'c');
        archive += std::string(4 * static_cast<size_t>(depth), ' ') + "\\---" + name + "\r\n";
        folders += name + "/";
    }
    std::string expected = "a\tfoto\n";
    for (int file = 0; file < 3; ++file) {
        archive += std::string(4 * 301, ' ') + "foto " + std::to_string(file) + "\r\n";
        expected += "b\t" + folders + "foto " + std::to_string(file) + "\n";
    }
    ASSERT_GT(expected.size(), size_t{3} << 16);
    write_file("a.txt", ".\r\n|   foto\r\n");
    write_file("b.txt", archive);
    write_file("c.txt", ".\r\n|   foto\r\n");
    expect_paths("foto", expected + "c\tfoto\n");
}

// On the command line a full stop is a full stop, as a file name is typed
// (the prompt, which cannot hold one, takes it as a blank).
TEST_F(CommandSearchTest, AFullStopFindsAFullStop) {
    write_file("foto.txt", ".\r\n|   Photo.JPG\r\n|   photo jpg\r\n|   photo.jpg.bak\r\n|   photojpg\r\n");
    const struct {
        std::string word;
        std::string paths;
    } cases[] = {
        {"photo.jpg", "foto\tPhoto.JPG\nfoto\tphoto.jpg.bak\n"},
        {".jpg", "foto\tPhoto.JPG\nfoto\tphoto.jpg.bak\n"},
        {"photo jpg", "foto\tphoto jpg\n"},
        {"o.j", "foto\tPhoto.JPG\nfoto\tphoto.jpg.bak\n"},
    };
    for (const auto& c : cases) {
        const Printed found = search_here(c.word, false);
        EXPECT_EQ(found.out, c.paths) << c.word;
        EXPECT_EQ(found.status, 0) << c.word;
    }
    EXPECT_EQ(search_here("photo.png", false).status, 1);
    // The prompt keeps its rule: the typed full stop is a blank.
    type("photo.jpg");
    keys({keycode::enter, 'x'});
    EXPECT_EQ(run([this] { return search_screen(); }), 0);
    ASSERT_EQ(list_res.size(), 1u);
    EXPECT_EQ(entries_of(list_res[0]), "photo jpg:");
}

TEST_F(CommandSearchTest, KeywordsInAnyScriptAndThoseRefused) {
    std::string many_han;
    for (int i = 0; i < 250; ++i) many_han += "\u5317";
    const struct {
        std::string argument;
        std::string keyword;
        WordSpelling spelling;
        bool refused;
    } cases[] = {
        {"Città.MP3", "Citt\x85.MP3", WordSpelling::cp850, false},
        // A character that code page 850 lacks: the keyword stays in UTF-8.
        {"a\u20AC"
         "b",
         "a\u20AC"
         "b",
         WordSpelling::utf8, false},
        {"\u5317\u4EAC", "\u5317\u4EAC", WordSpelling::utf8, false},
        {"\u041C\u043E\u0441\u043A\u0432\u0430", "\u041C\u043E\u0441\u043A\u0432\u0430", WordSpelling::utf8, false},
        {many_han, many_han.substr(0, 3 * KEYWORD_MAX), WordSpelling::utf8, false},   // characters, not bytes
        {"\xC1\x81pple", "", WordSpelling::cp850, true},                              // overlong 'A': not UTF-8
        {"\u5317\xFF", "", WordSpelling::cp850, true},
        {std::string(250, 'x'), std::string(KEYWORD_MAX, 'x'), WordSpelling::cp850, false},
        {"", "", WordSpelling::cp850, true},
        {"a\\b", "", WordSpelling::cp850, true},
        {"\u5317\\", "", WordSpelling::cp850, true},
        {"a\tb", "", WordSpelling::cp850, true},
        {"\u5317\t", "", WordSpelling::cp850, true},
        {"\u5317\u0085", "", WordSpelling::cp850, true},   // a C1 control
    };
    for (const auto& c : cases) {
        const Result<SearchKeyword, std::string> keyword = keyword_from_argument(c.argument);
        EXPECT_EQ(keyword.ok() ? keyword.value().text : "", c.keyword) << c.argument;
        EXPECT_EQ(!keyword.ok(), c.refused) << c.argument;
        if (keyword.ok()) {
            EXPECT_EQ(keyword.value().spelling, c.spelling) << c.argument;
        }
    }
    EXPECT_EQ(search_here("a\\b", false).status, 2);
}

}   // namespace

// Listings made elsewhere give their paths in UTF-8: a PowerShell 5 listing
// in UTF-16, a Linux tree in UTF-8 and a find list, headings and all.
TEST_F(CommandSearchTest, ListingsMadeElsewhereGiveTheirPaths) {
    const std::string powershell_text =
        "Elenco del percorso delle cartelle\r\nNumero di serie del volume: 1234-5678\r\nC:.\r\n"
        "\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80"
        "Citt\xC3\xA0\r\n        Help.txt\r\n";
    std::string utf16 = "\xFF\xFE";
    for (size_t at = 0; at < powershell_text.size();) {
        const Utf8Char c = decode_utf8(std::string_view(powershell_text).substr(at));
        utf16 += static_cast<char>(c.code & 0xFF);
        utf16 += static_cast<char>(c.code >> 8);
        at += c.length;
    }
    write_file("ps.txt", utf16);
    write_file("linux.txt",
               ".\n\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80 Citt\xC3\xA0\n"
               "\xE2\x94\x82   \xE2\x94\x94\xE2\x94\x80\xE2\x94\x80 help.txt\n"
               "\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80 helpdesk -> /srv\n\n2 directories, 1 file\n");
    write_file("trovati.txt", ".\n./Help\n./Help/uno.txt\n./Help/help.txt\n");
    expect_paths("help",
                 "linux\tCittà/help.txt\n"
                 "linux\thelpdesk\n"
                 "ps\tCittà/Help.txt\n"
                 "trovati\tHelp\n"
                 "trovati\tHelp/help.txt\n");
    EXPECT_EQ(search_here("città", true).out, "linux\t1\nps\t1\n");
}

// The text in UTF-16 with its byte-order mark, from UTF-8.
std::string utf16(const std::string& utf8, bool little) {
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    auto put = [&](char32_t unit) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out += little ? std::string{low, high} : std::string{high, low};
    };
    for (size_t at = 0; at < utf8.size();) {
        const Utf8Char c = decode_utf8(std::string_view(utf8).substr(at));
        at += c.length;
        if (c.code < 0x10000) {
            put(c.code);
        } else {
            put(0xD800 + ((c.code - 0x10000) >> 10));
            put(0xDC00 + ((c.code - 0x10000) & 0x3FF));
        }
    }
    return out;
}

// Names with characters that code page 850 lacks are printed as the
// listing spells them, in every shape of path: folders, files, whole names
// and lines without a path.
TEST_F(CommandSearchTest, NamesArePrintedAsTheListingSpellsThem) {
    const std::string tree =
        "Cartella \u0142 help\r\nC:.\r\n\u251C\u2500\u2500\u2500\u0141\u00F3d\u017A help\r\n"
        "\u2502       \u65E5\u672C help.txt\r\n\u2514\u2500\u2500\u2500\U0001F600 help\r\n"
        "        help \u20AC.txt\r\n";
    const std::string tree_paths =
        "a\tCartella \u0142 help\n"
        "a\t\u0141\u00F3d\u017A help\n"
        "a\t\u0141\u00F3d\u017A help/\u65E5\u672C help.txt\n"
        "a\t\U0001F600 help\n"
        "a\t\U0001F600 help/help \u20AC.txt\n";
    const std::string find =
        "./\u0141\u00F3d\u017A\n./\u0141\u00F3d\u017A/\u65E5\u672C help.txt\n"
        "./\u65E5 help/x\n";
    const std::string ls = ".:\n\u0141\u00F3d\u017A\n\n./\u0141\u00F3d\u017A:\n\u65E5\u672C help.txt\n";
    const std::string find_paths = "a\t\u0141\u00F3d\u017A/\u65E5\u672C help.txt\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::string printed;
    };
    const std::vector<Case> cases = {
        {"tree, UTF-8", tree, tree_paths},
        {"tree, UTF-16LE", utf16(tree, true), tree_paths},
        {"tree, UTF-16BE", utf16(tree, false), tree_paths},
        {"find, UTF-8", find, find_paths},
        {"ls -R, UTF-16LE", utf16(ls, true), find_paths},
        // A byte that is no character stays one '?'.
        {"bad byte", "\xEF\xBB\xBF.\n./x\n./\u0142\xFF help\n", "a\t\u0142? help\n"},
        // Code page 850 listings are read as they always were.
        {"code page 850", ".\r\n\\---Citt\x85 help\r\n", "a\tCitt\u00E0 help\n"},
    };
    for (const Case& c : cases) {
        write_file("a.txt", c.bytes);
        const Printed printed = search_here("help", false);
        EXPECT_EQ(printed.out, c.printed) << c.what;
    }
}

// A keyword that code page 850 cannot write is compared with each name as
// its listing spells it, A to Z in either case; code page 850 listings
// cannot hold it.
TEST_F(CommandSearchTest, KeywordsInAnyScriptFindNamesSpelledSo) {
    const std::string tree =
        "C:.\r\n\u2502   \u5317\u4EAC.txt\r\n\u2502   "
        "\r\n\u2514\u2500\u2500\u2500\u041C\u043E\u0441\u043A\u0432\u0430\r\n"
        "        Foto \u041C\u041E\u0421\u041A\u0412\u0410 city.jpg\r\n"
        "        \u5317\u4EAC-\u041C\u043E\u0441\u043A\u0432\u0430 ab.txt";
    write_file("utf16.txt", utf16(tree, true));
    write_file("utf8.txt", tree);
    write_file("vecchio.txt", "C:.\r\n|   ????.txt\r\n|   Moskva.txt\r\n");
    expect_paths(
        "\u5317\u4EAC",
        "utf16\t\u5317\u4EAC.txt\n"
        "utf16\t\u041C\u043E\u0441\u043A\u0432\u0430/\u5317\u4EAC-\u041C\u043E\u0441\u043A\u0432\u0430 ab.txt\n"
        "utf8\t\u5317\u4EAC.txt\n"
        "utf8\t\u041C\u043E\u0441\u043A\u0432\u0430/\u5317\u4EAC-\u041C\u043E\u0441\u043A\u0432\u0430 ab.txt\n");
    // Only A to Z is folded: the upper-case Cyrillic name is another word.
    EXPECT_EQ(search_here("\u041C\u043E\u0441\u043A\u0432\u0430", true).out, "utf16\t2\nutf8\t2\n");
    EXPECT_EQ(search_here("\u0432\u0430 AB", true).out, "utf16\t1\nutf8\t1\n");
    EXPECT_EQ(search_here("\u041C\u041E\u0421\u041A\u0412\u0410 CITY", true).out, "utf16\t1\nutf8\t1\n");
    // In code page 850 listings alone: nothing, and no error.
    std::remove("utf16.txt");
    std::remove("utf8.txt");
    const Printed none = search_here("\u5317\u4EAC", false);
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "");
}
