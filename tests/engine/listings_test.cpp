// The reader of listings: every shape and encoding that users keep beside
// their archives, written by the tests from one small tree, gives the same
// counts, entries and paths as the program's own archive.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/archive_file.h"
#include "engine/archive_scan.h"
#include "engine/archive_writer.h"
#include "engine/capture_archive.h"
#include "engine/folder_index.h"
#include "listings/listing_decoder.h"
#include "listings/listing_form.h"
#include "shell/drive_c.h"
#include "shell/shell.h"
#include "tests/engine/engine_test.h"
#include "tests/engine/scan_reference.h"
#include "tests/engine/walked_paths.h"
#include "text/cp850.h"
#include "text/utf8.h"

namespace fs = std::filesystem;

// A folder index's entry as a failed test shows it.
void PrintTo(const FolderEntry& entry, std::ostream* out) { *out << entry.name << (entry.folder ? "/" : ""); }

namespace {

// The UTF-8 text in a double-byte code page, as a console writes it: a
// character that the code page lacks becomes '?'; `kept` is the text that
// the bytes stand for, in UTF-8.
struct CodePageText {
    // The code page's bytes: ASCII is copied as it stands, and each character the code page lacks
    // is written as a single '?'.
    std::string bytes;
    // The same text in UTF-8, kept in step with `bytes`: each '?' written for a missing character
    // is also a '?' here. So a word that lost characters is compared with what a console could
    // really have written.
    std::string kept;
};

// Gives the number that both the Windows conversion calls and iconv (as "CP" plus the number)
// take. Any encoding other than big5, shift_jis and uhc falls to 936, so the number only means
// something for a double-byte encoding such as gbk.
unsigned code_page_number(ListingEncoding encoding) {
    switch (encoding) {
    case ListingEncoding::big5:
        return 950;
    case ListingEncoding::shift_jis:
        return 932;
    case ListingEncoding::uhc:
        return 949;
    default:
        return 936;
    }
}

// One character in the code page; empty when it lacks it.
#if defined(_WIN32)
std::string character_in(unsigned code_page, const std::string& character) {
    // Two UTF-16 units hold one character, even one that needs a surrogate pair; `character` is
    // always a single UTF-8 character here.
    wchar_t units[2];
    // `length` counts the UTF-16 units written and is passed on as the exact input length, so no
    // terminator is needed.
    const int length = MultiByteToWideChar(CP_UTF8, 0, character.data(), static_cast<int>(character.size()), units, 2);
    char bytes[8];
    // With WC_NO_BEST_FIT_CHARS, a character the code page lacks sets `lacked` instead of being
    // swapped for a look-alike. This is what lets in_code_page write '?' for it.
    BOOL lacked = FALSE;
    const int size =
        WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, units, length, bytes, sizeof bytes, nullptr, &lacked);
    // Empty marks "not in the code page". It is returned both for a lacked character and for a
    // failed conversion.
    return lacked || size <= 0 ? std::string() : std::string(bytes, static_cast<size_t>(size));
}
#else
std::string character_in(unsigned code_page, const std::string& character) {
    // One converter is opened for each character and closed before returning. No state is carried
    // from one character to the next.
    const iconv_t cd = iconv_open(("CP" + std::to_string(code_page)).c_str(), "UTF-8");
    // iconv takes a non-const input pointer, so the character is copied into a local string first.
    std::string in = character;
    char bytes[8];
    char* from = in.data();
    char* to = bytes;
    size_t from_left = in.size();
    size_t to_left = sizeof bytes;
    // iconv returns (size_t)-1 when it cannot convert the character, for example when the code
    // page lacks it. That case gives an empty result, just as on Windows.
    const bool converted = iconv(cd, &from, &from_left, &to, &to_left) != static_cast<size_t>(-1);
    iconv_close(cd);
    // The bytes written are those between the buffer's start and where iconv left `to`.
    return converted ? std::string(bytes, static_cast<size_t>(to - bytes)) : std::string();
}
#endif

// Whether the system's converter has the double-byte code pages. The arm64
// tests run under qemu with the cross C library alone, which has none of
// its converter modules: there the cases in those code pages are left out,
// and the test says so.
bool converter_has_double_byte() {
    // One character is probed through code page 936. An empty result means the converter cannot do
    // double-byte code pages at all, not just that this one character is missing.
    const bool has = !character_in(936, "\u4E2D").empty();
    // The message goes to the test's output, so a run that skipped the double-byte cases shows it.
    if (!has) std::printf("the system's converter lacks the double-byte code pages: their cases are left out\n");
    return has;
}

// Walks the UTF-8 text one character at a time and encodes each one on its own. A missing
// character therefore costs exactly one '?' and never shifts the characters that follow.
CodePageText in_code_page(const std::string& utf8, ListingEncoding encoding) {
    CodePageText text;
    for (size_t at = 0; at < utf8.size();) {
        // decode_utf8 gives the character's code point and its length in bytes. `at` advances by
        // that length.
        const Utf8Char c = decode_utf8(std::string_view(utf8).substr(at));
        const std::string character = utf8.substr(at, c.length);
        at += c.length;
        // Code points below 0x80 skip the converter and stay as their own single byte.
        const std::string bytes = c.code < 0x80 ? character : character_in(code_page_number(encoding), character);
        // For a character the code page lacks, `bytes` gets '?' and so does `kept` on the next
        // line. Both strings then hold a '?' at that place, and a word holding that character can
        // no longer match.
        text.bytes += bytes.empty() ? "?" : bytes;
        text.kept += bytes.empty() ? "?" : character;
    }
    return text;
}

// The text in the given encoding, from UTF-8.
std::string encoded(const std::string& utf8, ListingEncoding encoding, bool bom) {
    // Code page 850 and the double-byte code pages never get a byte order mark, whatever `bom`
    // says.
    if (encoding == ListingEncoding::cp850) return utf8_to_cp850(utf8);
    if (is_double_byte(encoding)) return in_code_page(utf8, encoding).bytes;
    // `bom` is only read for UTF-8. Both UTF-16 forms below always start with their mark.
    if (encoding == ListingEncoding::utf8) return (bom ? "\xEF\xBB\xBF" : "") + utf8;
    // Any encoding not handled above is written as UTF-16, little-endian only for utf16le and
    // big-endian otherwise.
    const bool little = encoding == ListingEncoding::utf16le;
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (size_t at = 0; at < utf8.size();) {
        const Utf8Char c = decode_utf8(std::string_view(utf8).substr(at));
        at += c.length;
        // Each code point becomes one 16-bit unit and no surrogate pairs are written. The text
        // must therefore keep to the Basic Multilingual Plane, as every tree here does.
        const auto unit = static_cast<char16_t>(c.code);   // the tree is in the BMP
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        // For example, code point 0x00E0 gives the bytes E0 00 when little-endian and 00 E0 when
        // big-endian.
        out += little ? std::string{low, high} : std::string{high, low};
    }
    return out;
}

// Every line, the last one included, is followed by `end`, so the result always ends in a line
// end. Callers that want no final line end cut its length off afterwards.
std::string joined(const std::vector<std::string>& lines, const char* end) {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

// One small tree: readme.txt, Foto/città.jpg, Foto/2019/mare.jpg and
// Musica/Concerto - Help.mp3, in every shape.
struct Shape {
    // Names the shape in failure messages.
    const char* what;
    std::string text;   // UTF-8
};

// Each shape draws the same four files and three folders. So every entry of the tables below must
// give the same paths in each of them.
std::vector<Shape> shapes() {
    // The heading lines used by the shapes that start with headings.
    const std::vector<std::string> headings = {"Folder PATH listing for volume DATA",
                                               "Volume serial number is 0000006C C821:D4EE"};
    // Draws a tree /f listing from three pieces: `unit` is a bar followed by spaces, `plus`
    // connects a folder that is not the last one, and `last` connects the last folder. Files come
    // before folders, as tree /f writes them.
    auto windows = [&](const char* unit, const char* plus, const char* last, bool with_headings) {
        std::vector<std::string> lines = with_headings ? headings : std::vector<std::string>{};
        const std::string u = unit;
        // `u.substr(0, u.find(' '))` is the bar alone: for "|   " it gives "|". That is the spacer
        // line between a folder's files and its subfolders. Below a last folder the bar becomes
        // spaces, which is why mare.jpg and the music file are indented by spaces alone.
        for (const std::string& line : std::vector<std::string>{
                 "C:.", u + "readme.txt", u.substr(0, u.find(' ')), std::string(plus) + "Foto",
                 u + u + "citt\u00E0.jpg", u + u.substr(0, u.find(' ')), u + last + "2019", u + "        mare.jpg",
                 u.substr(0, u.find(' ')), std::string(last) + "Musica", "        Concerto - Help.mp3", ""}) {
            // The final empty line gives the text a blank last line, which the reader must take
            // without a hit.
            lines.push_back(line);
        }
        return joined(lines, "\r\n");
    };
    // Draws a Linux tree listing: entries in name order, each folder's contents right below it,
    // and the summary line at the end. `root` replaces "." for the shape of a tree of a named
    // folder.
    auto linux_tree = [](const char* bar, const char* tee, const char* corner, const char* root = ".") {
        const std::string b = bar;
        return joined({root, std::string(tee) + "Foto", b + tee + "2019", b + b + corner + "mare.jpg",
                       b + corner + "citt\u00E0.jpg", std::string(tee) + "Musica", b + corner + "Concerto - Help.mp3",
                       std::string(corner) + "readme.txt", "", "3 directories, 4 files"},
                      "\n");
    };
    // For the "headings cut" shapes, `substr(5)` drops the first five bytes of a text that has no
    // headings. "C:.\r\n" is exactly five bytes, so these listings start at the first file, with
    // no root line at all.
    return {
        {"tree /f /a", windows("|   ", "+---", "\\---", true)},
        {"tree /f", windows("\u2502   ", "\u251C\u2500\u2500\u2500", "\u2514\u2500\u2500\u2500", true)},
        {"tree /f, ANSI best fit", windows("\u00AA   ", "+---", "+---", true)},
        {"tree /f, narrow units", windows("\u2502  ", "\u251C\u2500", "\u2514\u2500", true)},
        {"tree /f, narrow units, headings cut", windows("\u2502  ", "\u251C\u2500", "\u2514\u2500", false).substr(5)},
        {"tree /f /a, headings cut", windows("|   ", "+---", "\\---", false).substr(5)},
        {"Linux tree", linux_tree("\u2502   ", "\u251C\u2500\u2500 ", "\u2514\u2500\u2500 ")},
        {"Linux tree, no-break spaces",
         linux_tree("\u2502\u00A0\u00A0 ", "\u251C\u2500\u2500 ", "\u2514\u2500\u2500 ")},
        {"Linux tree --charset=ascii", linux_tree("|   ", "|-- ", "`-- ")},
        {"Linux tree of the folder given",
         linux_tree("\u2502   ", "\u251C\u2500\u2500 ", "\u2514\u2500\u2500 ", "media")},
        {"find .", joined({".", "./Foto", "./Foto/2019", "./Foto/2019/mare.jpg", "./Foto/citt\u00E0.jpg", "./Musica",
                           "./Musica/Concerto - Help.mp3", "./readme.txt"},
                          "\n")},
        {"ls -R", joined({".:", "Foto", "Musica", "readme.txt", "", "./Foto:", "2019", "citt\u00E0.jpg", "",
                          "./Foto/2019:", "mare.jpg", "", "./Musica:", "Concerto - Help.mp3"},
                         "\n")},
    };
}

struct Encoding {
    // Names the encoding in failure messages.
    const char* what;
    ListingEncoding encoding;
    // Whether UTF-8 text starts with a byte order mark. encoded ignores this flag for the other
    // encodings.
    bool bom;
};

// The encodings of the main table. Every shape is written in each of them.
const std::vector<Encoding> ENCODINGS = {{"code page 850", ListingEncoding::cp850, false},
                                         {"UTF-8", ListingEncoding::utf8, false},
                                         {"UTF-8 with BOM", ListingEncoding::utf8, true},
                                         {"UTF-16LE", ListingEncoding::utf16le, true},
                                         {"UTF-16BE", ListingEncoding::utf16be, true}};

// Chinese, Japanese and Korean consoles write their own double-byte code
// page; PowerShell writes UTF-16 or UTF-8.
const std::vector<Encoding> CJK_ENCODINGS = {{"GBK", ListingEncoding::gbk, false},
                                             {"Big5", ListingEncoding::big5, false},
                                             {"Shift-JIS", ListingEncoding::shift_jis, false},
                                             {"UHC", ListingEncoding::uhc, false},
                                             {"UTF-16LE", ListingEncoding::utf16le, true},
                                             {"UTF-8", ListingEncoding::utf8, false}};

// A folder with Chinese, Japanese and Korean names: readme.txt, 北京.txt,
// 東京/さくら.jpg, 東京/日本/mare.jpg and 서울/本.txt, as tree /f draws it on
// those systems, with wide units and with narrow ones.
std::vector<Shape> cjk_shapes() {
    // Draws the double-byte tree: two heading lines, the root, two files, a spacer bar, then two
    // folders. The second folder is last, so its file is indented by spaces only.
    auto windows = [](const std::string& u, const std::string& tee, const std::string& corner) {
        // The bar alone, cut from the unit at its first space, as in shapes().
        const std::string bar = u.substr(0, u.find(' '));
        return joined({"\u5377 DATA \u7684\u6587\u4EF6\u5939 PATH \u5217\u8868",
                       "\u5377\u5E8F\u5217\u53F7\u4E3A 1234-5678", "C:.", u + "readme.txt", u + "\u5317\u4EAC.txt", bar,
                       tee + "\u6771\u4EAC", u + u + "\u3055\u304F\u3089.jpg", u + bar, u + corner + "\u65E5\u672C",
                       u + "        mare.jpg", corner + "\uC11C\uC6B8", "        \u672C.txt", ""},
                      "\r\n");
    };
    // Wide units and narrow units. Both must give the same paths.
    return {{"tree /f with CJK names", windows("\u2502   ", "\u251C\u2500\u2500\u2500", "\u2514\u2500\u2500\u2500")},
            {"tree /f with CJK names, narrow units", windows("\u2502  ", "\u251C\u2500", "\u2514\u2500")}};
}

// What one search found: the scan's hit count, the matched lines as MatchedLines records them, and
// the hits' paths as a set. A set drops both order and duplicates.
struct Found {
    int count = 0;
    std::string lines;
    std::set<std::string> paths;
};

// Scans the archive in blocks of `block` bytes, recording each matched line. It then walks the
// hits' paths against the stamp of that same scan, so the walk reads the archive exactly as the
// scan saw it.
Found search(const std::string& name, const std::string& word, size_t block = SCAN_BLOCK) {
    ArchiveFile file(name);
    ArchiveScanner scanner(block);
    MatchedLines matched;
    const ArchiveScan scan = scanner.scan(file, SearchWord(word), nullptr, &matched);
    Found found{scan.count, matched.lines, {}};
    const WalkedPaths walked = walked_paths(name, scan.stamp, word);
    // The walk must run to its end and give one path for each line the scan matched. A mismatch
    // means the scan and the walk disagree on which lines are hits.
    EXPECT_EQ(walked.end, WalkEnd::done);
    EXPECT_EQ(walked.paths.size(), matched.offsets.size());
    // A hit that lies on no path (such as a prompt line) is kept with "(none) " in front, so the
    // tables can expect it.
    for (const auto& [line, hit] : walked.paths) found.paths.insert(hit.has_path ? hit.text : "(none) " + hit.text);
    return found;
}

// Each test runs in the folder that FolderTest provides, so the relative names written here land
// there.
class ListingsTest : public FolderTest {};

// The paths of a word's hits spelled as the listing spells them, for the
// command line: a word that code page 850 holds is typed in it, any other
// is compared with the listing's own spelling.
Found spelled_search(const std::string& name, const std::string& utf8_word, size_t block = SCAN_BLOCK) {
    // The word is typed in code page 850 only when it round-trips. For example, a word of Latin
    // letters comes back unchanged, while a word in a script that code page 850 lacks does not,
    // and is then searched in its UTF-8 spelling.
    const std::string typed = utf8_to_cp850(utf8_word);
    const bool in_cp850 = cp850_to_utf8(typed) == utf8_word;
    // A reference to either `typed` or the parameter; both live until the function returns.
    const std::string& word = in_cp850 ? typed : utf8_word;
    const WordSpelling spelling = in_cp850 ? WordSpelling::cp850 : WordSpelling::utf8;
    ArchiveFile file(name);
    ArchiveScanner scanner(block);
    // No MatchedLines recorder is passed here, so `found.lines` stays empty. Only the count and
    // the paths are compared.
    const ArchiveScan scan = scanner.scan(file, SearchWord(word, spelling));
    Found found{scan.count, {}, {}};
    // Paths come back in UTF-8, and the word is read in the same spelling the scan used.
    const WalkedPaths walked = walked_paths(name, scan.stamp, word, {}, HitWalk::Spelling::utf8, spelling);
    EXPECT_EQ(walked.end, WalkEnd::done);
    // Unlike search, a hit with no path is not marked, so the expected sets here hold bare paths.
    for (const auto& [line, hit] : walked.paths) found.paths.insert(hit.text);
    return found;
}

TEST_F(ListingsTest, EveryShapeAndEncodingGivesTheSameHitsAndPaths) {
    // One word and what it must find.
    struct Word {
        std::string word;              // UTF-8, as typed
        std::set<std::string> paths;   // UTF-8
        std::string lines = {};        // the matched lines in code page 850, where given
    };
    // A group of shapes written in a group of encodings, each searched for the same words.
    struct Table {
        std::vector<Shape> shapes;
        std::vector<Encoding> encodings;
        std::vector<Word> words;
    };
    // The first table is the Latin tree in the five main encodings. The second is the double-byte
    // tree in the consoles' own code pages, UTF-16 and UTF-8.
    const std::vector<Table> tables = {
        {shapes(),
         ENCODINGS,
         {
             {"HELP", {"Musica/Concerto - Help.mp3"}, "concerto - help.mp3:"},
             {"citt\u00E0", {"Foto/citt\u00E0.jpg"}, "citt\x85.jpg:"},
             {"mare", {"Foto/2019/mare.jpg"}, "mare.jpg:"},
             {"readme", {"readme.txt"}, "readme.txt:"},
         }},
        {cjk_shapes(),
         CJK_ENCODINGS,
         {
             {"readme", {"readme.txt"}},
             {"TXT", {"readme.txt", "\u5317\u4EAC.txt", "\uC11C\uC6B8/\u672C.txt"}},
             {"mare", {"\u6771\u4EAC/\u65E5\u672C/mare.jpg"}},
             {"\u5317\u4EAC", {"\u5317\u4EAC.txt"}},
             {"\u672C", {"\u6771\u4EAC/\u65E5\u672C", "\uC11C\uC6B8/\u672C.txt"}},
             {"\u3055\u304F\u3089", {"\u6771\u4EAC/\u3055\u304F\u3089.jpg"}},
             {"\uC11C\uC6B8", {"\uC11C\uC6B8"}},
         }},
    };
    // Probed once, before the loops, so the notice is printed only once.
    const bool double_byte = converter_has_double_byte();
    for (const Table& table : tables) {
        for (const Shape& shape : table.shapes) {
            for (const Encoding& encoding : table.encodings) {
                // Double-byte cases need the system's converter to write them, so they are skipped
                // where it has none.
                if (is_double_byte(encoding.encoding) && !double_byte) continue;
                // The archive is rewritten for each shape and encoding under the same name.
                write_file("a.txt", encoded(shape.text, encoding.encoding, encoding.bom));
                // A double-byte code page writes '?' for what it lacks: no
                // word finds what it cannot hold.
                const auto kept = [&](const std::string& text) {
                    // Only double-byte code pages lose characters. The other encodings keep every
                    // character of these trees.
                    return is_double_byte(encoding.encoding) ? in_code_page(text, encoding.encoding).kept : text;
                };
                // Each word is checked twice: spelled for the command line, and typed in code page
                // 850 as on the screen.
                for (const Word& w : table.words) {
                    // `spelled` holds the expected paths in UTF-8, with what the code page lost
                    // shown as '?'. `shown` holds the same paths in code page 850.
                    std::set<std::string> spelled, shown;
                    for (const std::string& path : w.paths) {
                        // If the word itself lost a character in this code page, nothing is added
                        // and both sets stay empty. The word must then find no hit at all.
                        if (kept(w.word) != w.word) break;
                        spelled.insert(kept(path));
                        shown.insert(utf8_to_cp850(kept(path)));
                    }
                    // Blocks of 7 bytes put block ends inside names, line ends and multi-byte
                    // characters. The results must still be the same as with whole blocks.
                    for (const size_t block : {SCAN_BLOCK, size_t{7}}) {
                        const std::string where = std::string(shape.what) + ", " + encoding.what + ", " + w.word +
                                                  ", blocks of " + std::to_string(block);
                        const Found found = spelled_search("a.txt", w.word, block);
                        // One hit for each expected path, since no two lines of these trees give
                        // the same path.
                        EXPECT_EQ(found.count, static_cast<int>(spelled.size())) << where;
                        EXPECT_EQ(found.paths, spelled) << where;
                        const std::string typed = utf8_to_cp850(w.word);
                        // The screen search only runs for words that code page 850 can write.
                        if (cp850_to_utf8(typed) != w.word) continue;
                        // The typed word is in code page 850, so the paths come back in code page
                        // 850 and are compared with `shown`.
                        const Found screen = search("a.txt", typed, block);
                        EXPECT_EQ(screen.count, static_cast<int>(shown.size())) << where;
                        EXPECT_EQ(screen.paths, shown) << where;
                        // Only the first table's words give lines. As their values show, each
                        // matched name comes back lowercased and followed by ':'.
                        if (!w.lines.empty()) {
                            EXPECT_EQ(screen.lines, w.lines) << where;
                        }
                    }
                }
            }
        }
    }
    // A folder's path; ls -R names it twice, in its parent and as a header.
    for (const Shape& shape : shapes()) {
        // This check uses the main encodings only, not the double-byte ones.
        for (const Encoding& encoding : ENCODINGS) {
            write_file("a.txt", encoded(shape.text, encoding.encoding, encoding.bom));
            // The set holds one path, so ls -R's two mentions of the folder must give that one
            // path. The count is not checked here.
            EXPECT_EQ(search("a.txt", "2019").paths, std::set<std::string>{"Foto/2019"})
                << shape.what << ", " << encoding.what;
        }
    }
}

// Listings of other people's folders: a small case of each shape's pitfall,
// in every encoding and in blocks small and large.
TEST_F(ListingsTest, EachShapesPitfallGivesTheEntriesHits) {
    // One listing, the word typed for it, and the paths and count it must give.
    struct Row {
        const char* what;
        std::string text;   // UTF-8
        std::string word;   // code page 850, as typed
        std::set<std::string> paths;
        // Hits counted by the scan. This differs from the number of paths where hits share a path
        // or have none.
        int count;
    };
    // Used as the unit of the ANSI best-fit rows below, written into their UTF-8 text.
    const std::string bar = "\u00AA   ";   // the ANSI best fit's bar, as code page 850 reads it
    // Each row shows a shape's pitfall. A drawing's characters, headers and spacer lines are never
    // names, so words made of them find nothing. Only an entry's last name is compared: tree -f's
    // folder prefix and a link's target are not. A prompt line before a root is a hit with no
    // path. A last line without a line end is still read.
    const std::vector<Row> rows = {
        {"tree /f /a, no line end at the end",
         "C:.\r\n|   readme.txt\r\n\\---Musica\r\n        Help.mp3",
         "help",
         {"Musica/Help.mp3"},
         1},
        {"find ., no line end at the end", ".\n./a.txt\n./Foto/mare.jpg", "mare", {"Foto/mare.jpg"}, 1},
        {"Linux tree, no line end at the end",
         ".\n\u251C\u2500\u2500 a\n\u2514\u2500\u2500 mare.jpg",
         "MARE",
         {"mare.jpg"},
         1},
        {"ANSI best fit, folders only",
         "C:.\r\n+---alpha\r\n" + bar + "+---beta\r\n" + bar + "+---gamma\r\n+---delta\r\n",
         "-",
         {},
         0},
        {"ANSI best fit, folders only",
         "C:.\r\n+---alpha\r\n" + bar + "+---beta\r\n" + bar + "+---gamma\r\n+---delta\r\n",
         "beta",
         {"alpha/beta"},
         1},
        {"ANSI best fit, a spacer line",
         "C:.\r\n+---alpha\r\n" + bar + "+---beta\r\n" + bar + "+---gamma\r\n" + bar + "\r\n+---delta\r\n",
         "\xA6",
         {},
         0},
        {"tree -f",
         ".\n\u251C\u2500\u2500 ./remapping\n\u2502   \u2514\u2500\u2500 ./remapping/index.js\n\u2514\u2500\u2500 "
         "./map.js\n",
         "map",
         {"remapping", "map.js"},
         2},
        {"Linux tree, a link",
         ".\n\u251C\u2500\u2500 browserslist -> ../browserslist/cli.js\n\u2514\u2500\u2500 index.js\n",
         ".js",
         {"index.js"},
         1},
        {"ls -R, a folder",
         ".:\nnode_modules\n\n./node_modules:\ninternmap\n\n./node_modules/internmap:\na.js\n",
         "internmap",
         {"node_modules/internmap"},
         1},
        {"ls -R, its headers",
         ".:\nnode_modules\n\n./node_modules:\ninternmap\n\n./node_modules/internmap:\na.js\n",
         ":",
         {},
         0},
        {"find ., one line", "./only.txt\n", "only", {"only.txt"}, 1},
        {"dir /s /b, one line", "C:\\MEDIA\\only.txt\r\n", "only", {"only.txt"}, 1},
        {"dir /s /b",
         "C:\\MEDIA\\Foto\r\nC:\\MEDIA\\Musica\r\nC:\\MEDIA\\Musica\\a.mp3\r\n",
         "a.mp3",
         {"Musica/a.mp3"},
         1},
        {"dir /s /b", "C:\\MEDIA\\Foto\r\nC:\\MEDIA\\Musica\r\nC:\\MEDIA\\Musica\\a.mp3\r\n", "musica", {"Musica"}, 1},
        {"tree /f after its prompt",
         "F:\\workspace\\proj>tree /f\r\nFolder PATH listing\r\nVolume serial number is 1234-5678\r\nF:.\r\n"
         "\u2502   readme.txt\r\n\u2502\r\n\u2514\u2500\u2500\u2500proj\r\n        a.txt\r\n",
         "proj",
         {"(none) F:\\workspace\\proj>tree /f", "proj"},
         2},
        {"tree /f after its prompt",
         "F:\\workspace\\proj>tree /f\r\nFolder PATH listing\r\nVolume serial number is 1234-5678\r\nF:.\r\n"
         "\u2502   readme.txt\r\n\u2502\r\n\u2514\u2500\u2500\u2500proj\r\n        a.txt\r\n",
         "f:",
         {"(none) F:\\workspace\\proj>tree /f", "."},
         2},
        // A tree /a name loses the prefix characters it begins with; a flat
        // list's keeps them.
        {"tree /f /a, a name after the prefix", "C:.\r\n    *star.txt\r\n", "*star", {}, 0},
        {"find ., a whole last name", ".\n./*star.txt\n", "*star", {"*star.txt"}, 1},
        // Bytes that a double-byte drawing is made of (GBK's "├─" and "│"
        // are "®└®ñ" and "®ª" in code page 850), but not as a drawing below
        // a root.
        {"ls -R, names that begin with a double-byte drawing's bytes",
         ".:\n\u00AE\u2514\u00AE\u00F1 x.txt\n\u00AE\u00AA  y.txt\n\u00AE\u00AA  z.txt\n\u00AE\u00AA  w.txt\n",
         "\xA9\xC0",
         {"\xA9\xC0\xA9\xA4 x.txt"},
         1},
        {"tree /f, names made of a double-byte drawing's bytes",
         "C:.\r\n\u2502   \u00AE\u2514\u00AE\u00F1 x.txt\r\n\u2502\r\n\u2514\u2500\u2500\u2500\u00AE\u00AA  "
         "y\r\n        z.txt\r\n",
         "\xA9\xA6",
         {"\xA9\xA6  y"},
         1},
    };
    // Every row is written in all five main encodings and searched in both block sizes.
    for (const Row& row : rows) {
        for (const Encoding& encoding : ENCODINGS) {
            // Each row's text is written in the encoding, so one UTF-8 row covers all five.
            write_file("a.txt", encoded(row.text, encoding.encoding, encoding.bom));
            for (const size_t block : {SCAN_BLOCK, size_t{7}}) {
                // The row's word is already in code page 850, so it is searched as typed, with no
                // spelling step.
                const Found found = search("a.txt", row.word, block);
                const std::string where = std::string(row.what) + ", " + encoding.what + ", " + row.word +
                                          ", blocks of " + std::to_string(block);
                EXPECT_EQ(found.count, row.count) << where;
                // These paths are in code page 850, with "(none) " in front of each hit that has
                // no path.
                EXPECT_EQ(found.paths, row.paths) << where;
            }
        }
    }
}

// UTF-16 that ends in a lone surrogate or an odd byte: the text before it
// is still a line.
TEST_F(ListingsTest, AUtf16ListingsBrokenEndEndsItsLastLine) {
    // A UTF-16LE list with its mark and no final line end, so whatever is appended joins the last
    // line.
    const std::string lines = encoded(".\n./a.txt\n./readme.txt", ListingEncoding::utf16le, true);
    // A single extra byte leaves a UTF-16 unit half made and is dropped, so the path stays
    // "readme.txt". A lone surrogate unit ends the last name as '?', giving "readme.txt?".
    const std::vector<std::pair<std::string, std::string>> ends = {{"x", "readme.txt"}, {"\x3D\xD8", "readme.txt?"}};
    for (const auto& [end, path] : ends) {
        write_file("a.txt", lines + end);
        for (const size_t block : {SCAN_BLOCK, size_t{7}}) {
            const Found found = search("a.txt", "readme", block);
            // Both ends still leave one hit on the last line, in small and large blocks alike.
            EXPECT_EQ(found.count, 1) << path << ", blocks of " << block;
            EXPECT_EQ(found.paths, std::set<std::string>{path}) << path << ", blocks of " << block;
        }
    }
}

TEST_F(ListingsTest, FlatListsCompareTheLastNameOnly) {
    // A find-style list with a dir-style line among it. "Foto" or "FOTO" appears as a folder in
    // some lines and as the last name in others.
    write_file("a.txt", "./Foto\n./Foto/a.jpg\n./Foto/b.jpg\nC:\\FOTO\\C.JPG\nC:\\ALTRO\\FOTO\n");
    const Found found = search("a.txt", "foto");
    // Only the two lines whose last name is Foto are hits. The files below a Foto folder are not.
    EXPECT_EQ(found.count, 2);
    // Each matched name is lowercased and followed by ':', one after the other.
    EXPECT_EQ(found.lines, "foto:foto:");
    // The find line loses its "./", while the backslash line is given as written.
    EXPECT_EQ(found.paths, (std::set<std::string>{"Foto", "C:\\ALTRO\\FOTO"}));
}

TEST_F(ListingsTest, LinuxTreeLinksAndWholeNames) {
    // tree -f writes "./" or the folder it was given before every name.
    for (const std::string root : {".", "docs", "/home/a/docs"}) {
        // A Linux tree in code page 850 bytes whose names are all written behind the root, as tree
        // -f writes them. The last entry is a link whose target holds "nota".
        write_file("a.txt", root + "\n\xC3\xC4\xC4 " + root + "/doc\n\xB3   \xC0\xC4\xC4 " + root +
                                "/doc/nota.txt\n\xC0\xC4\xC4 ultima -> /tmp/nota\n");
        // The entry's last name alone is compared: not the folders above it,
        // nor a link's target.
        EXPECT_EQ(search("a.txt", "nota").paths, std::set<std::string>{"doc/nota.txt"}) << root;
        // The link is found by its own name, and its target is left off the path.
        EXPECT_EQ(search("a.txt", "ultima").paths, std::set<std::string>{"ultima"}) << root;
        // "doc" is in every name below the root, but only the entry named doc is itself a hit.
        std::set<std::string> docs = {"doc"};
        // A root of "docs" or "/home/a/docs" holds "doc" itself, so the root line is a hit too,
        // with the path ".".
        if (root != ".") docs.insert(".");   // the root line itself
        EXPECT_EQ(search("a.txt", "doc").paths, docs) << root;
    }
}

// The shape is told from the first lines: narrow units are known by their
// files' lines too, before any folder's connector comes.
TEST_F(ListingsTest, NarrowUnitsAreToldBeforeTheFirstFolder) {
    // 150 file lines in narrow units come before any folder connector. The shape must be told from
    // the file lines alone.
    std::string listing = "C:.\r\n";
    for (int i = 0; i < 150; ++i) listing += "\u2502  file " + std::to_string(i) + ".txt\r\n";
    // A spacer, then the last folder with the narrow corner, its file indented by spaces only.
    listing += "\u2502  \r\n\u2514\u2500Foto\r\n        mare.jpg\r\n";
    for (const Encoding& encoding : ENCODINGS) {
        write_file("a.txt", encoded(listing, encoding.encoding, encoding.bom));
        EXPECT_EQ(search("a.txt", "mare").paths, std::set<std::string>{"Foto/mare.jpg"}) << encoding.what;
        // The last of the early file lines gives its bare name, so it is not read as a folder's
        // child.
        EXPECT_EQ(search("a.txt", "file 149").paths, std::set<std::string>{"file 149.txt"}) << encoding.what;
    }
}

// A listing all ASCII for longer than its first look has its encoding told
// where its first other byte lies, whatever the blocks it is read in.
TEST_F(ListingsTest, TheEncodingIsToldWhereverTheFirstOtherByteLies) {
    // More than 200000 bytes of pure ASCII come first, so the first non-ASCII byte lies well past
    // the start.
    std::string ascii;
    // Lines are added until the text reaches 200000 bytes, which takes some thousands of lines.
    for (int i = 0; ascii.size() < 200'000; ++i) ascii += "./Foto/immagine " + std::to_string(i) + ".jpg\n";
    // The same tail in UTF-8 and in code page 850. Each must be told from its first non-ASCII
    // byte.
    const std::vector<std::pair<std::string, const char*>> tails = {{"./Citt\xC3\xA0/Perch\xC3\xA9.doc\n", "UTF-8"},
                                                                    {"./Citt\x85/Perch\x82.doc\n", "code page 850"}};
    for (const auto& [tail, what] : tails) {
        // A UTF-8 line is added after both tails. For a listing already told as code page 850, it
        // is read as code page 850 bytes.
        write_file("a.txt", ascii + tail + "./Citt\xC3\xA0/fine\n");
        for (const size_t block : {size_t{7}, size_t{4096}, SCAN_BLOCK}) {
            // The word and the expected path are in code page 850, as search spells them,
            // whichever encoding the tail had.
            const Found found = search("a.txt", "perch\x82", block);
            EXPECT_EQ(found.count, 1) << what << ", blocks of " << block;
            EXPECT_EQ(found.paths, std::set<std::string>{"Citt\x85/Perch\x82.doc"}) << what << ", blocks of " << block;
        }
    }
    // Spelled for the command line as the listing spells it, once told.
    write_file("a.txt", ascii + "./\u65E5\u672C_annotations.py\n./Citt\u00E0/Perch\u00E9.doc\n");
    // One stamp serves both walks, since the file does not change between them.
    const ArchiveStamp stamp = *archive_stamp("a.txt");
    for (const auto& [word, path] : std::vector<std::pair<std::string, std::string>>{
             {"annotations", "\u65E5\u672C_annotations.py"}, {"perch\x82", "Citt\u00E0/Perch\u00E9.doc"}}) {
        // The word stays in code page 850, yet its hit is found in a UTF-8 listing, and the path
        // comes back in UTF-8.
        const WalkedPaths walked = walked_paths("a.txt", stamp, word, {}, HitWalk::Spelling::utf8);
        ASSERT_EQ(walked.paths.size(), 1u) << path;
        EXPECT_EQ(walked.paths.begin()->second.text, path);
    }
    // Told late as code page 850, a block of box characters is spelled in
    // three bytes of UTF-8 for each byte read.
    write_file("a.txt", ascii + "./" + std::string(300'000, '\xC4') + "/Perch\x82.doc\n");
    const WalkedPaths boxes = walked_paths("a.txt", *archive_stamp("a.txt"), "perch\x82", {}, HitWalk::Spelling::utf8);
    EXPECT_EQ(boxes.paths.size(), 1u);
}

// A word that code page 850 cannot write is compared with the names as the
// listing spells them, wherever the blocks end; a code page 850 listing
// cannot hold it.
TEST_F(ListingsTest, AWordInAnyScriptIsComparedWithTheListingsSpelling) {
    // A word that code page 850 cannot write.
    const std::string beijing = "\u5317\u4EAC";
    const std::string moscow = "\u041C\u043E\u0441\u043A\u0432\u0430";
    // The word lies 200 bytes into a name, so with blocks of 7 many block ends fall before and
    // inside it.
    const std::string long_name = std::string(200, 'x') + beijing + " City.jpg";
    const std::string tree = "C:.\r\n\u2502   " + beijing + ".txt\r\n\u2502\r\n\u2514\u2500\u2500\u2500" + moscow +
                             "\r\n        " + long_name + "\r\n        plain.txt";
    // The first word hits a file and the long name. Only A to Z is folded, so the lowercase form
    // of the folder's name finds nothing while the name as written does. The word with CITY in
    // capitals still matches the long name's "City".
    const std::vector<std::pair<std::string, std::set<std::string>>> words = {
        {beijing, {beijing + ".txt", moscow + "/" + long_name}},
        {"\u043C\u043E\u0441\u043A\u0432\u0430", {}},   // only A to Z is folded
        {moscow, {moscow}},
        {beijing + " CITY", {moscow + "/" + long_name}},
    };
    for (const Encoding& encoding : ENCODINGS) {
        write_file("a.txt", encoded(tree, encoding.encoding, encoding.bom));
        for (const auto& [word, paths] : words) {
            for (const size_t block : {SCAN_BLOCK, size_t{7}}) {
                ArchiveFile file("a.txt");
                ArchiveScanner scanner(block);
                // The word is spelled in UTF-8, so it is compared with the names as the listing
                // spells them.
                const ArchiveScan scan = scanner.scan(file, SearchWord(word, WordSpelling::utf8));
                // Written in code page 850, the tree's characters outside that code page are gone,
                // so no word here can hit.
                const std::set<std::string> expected =
                    encoding.encoding == ListingEncoding::cp850 ? std::set<std::string>{} : paths;
                const std::string where =
                    std::string(encoding.what) + ", " + word + ", blocks of " + std::to_string(block);
                // The scan's count and the walk's paths must agree with the same expected set.
                EXPECT_EQ(scan.count, static_cast<int>(expected.size())) << where;
                const WalkedPaths walked =
                    walked_paths("a.txt", scan.stamp, word, {}, HitWalk::Spelling::utf8, WordSpelling::utf8);
                std::set<std::string> found;
                for (const auto& [line, hit] : walked.paths) found.insert(hit.text);
                EXPECT_EQ(found, expected) << where;
            }
        }
    }
}

TEST(ListingEncodingTable, ToldFromTheFirstBytes) {
    // A listing's first bytes, the encoding they must tell, and how many leading bytes are a byte
    // order mark.
    struct Case {
        std::string head;
        ListingEncoding encoding;
        // The length of the byte order mark that was found, 0 when there is none.
        size_t bom;
    };
    // A mark decides at once. Pure ASCII and empty text are code page 850. Valid UTF-8 after 5000
    // ASCII bytes is still told as UTF-8, but any byte that is not valid UTF-8 makes the text code
    // page 850. The double-byte code pages are only told by a drawing below a root.
    const std::vector<Case> cases = {
        {"\xFF\xFE", ListingEncoding::utf16le, 2},
        {std::string("\xFE\xFF\0a", 4), ListingEncoding::utf16be, 2},
        {"\xEF\xBB\xBF", ListingEncoding::utf8, 3},
        {"plain ASCII\r\n", ListingEncoding::cp850, 0},
        {"", ListingEncoding::cp850, 0},
        {std::string(5000, 'a') + "citt\xC3\xA0\n", ListingEncoding::utf8, 0},
        {"citt\x85\r\n", ListingEncoding::cp850, 0},
        {"\xC3\xC4\xC4\xC4"
         "Foto\r\n",
         ListingEncoding::cp850, 0},
        {"citt\xC3\xA0 citt\x85", ListingEncoding::cp850, 0},
        {"citt\xC3", ListingEncoding::cp850, 0},           // a cut sequence alone proves nothing
        {"\xC3\xA0 \xE2\x94", ListingEncoding::utf8, 0},   // cut by the end of the head
        // The double-byte code pages, by their drawing below the root: a
        // connector, or three lines of bars.
        {"\xBE\xED DATA\r\nC:.\r\n\xA9\xC0\xA9\xA4\xA9\xA4\xA9\xA4"
         "Foto\r\n",
         ListingEncoding::gbk, 0},
        {"C:.\r\n\xA2\x78  a\r\n\xA2\x78  b\r\n\xA2\x78  c\r\n", ListingEncoding::big5, 0},
        {"D:\\\x8E\xCA\x90\x5E\r\n\x84\xA4\x84\x9F\x96\x7B\r\n", ListingEncoding::shift_jis, 0},
        {"C:.\n\xA6\xA7\xA6\xA1\xBC\xAD\xBF\xEF\n", ListingEncoding::uhc, 0},
        {"C:.\r\n\xA9\xA6  a\r\n", ListingEncoding::cp850, 0},   // one bar proves nothing
        {"\xA9\xC0\xA9\xA4"
         "Foto\r\n",
         ListingEncoding::cp850, 0},                                          // no root above
        {"C:.\r\n    \xA9\xC0\xA9\xA4.txt\r\n", ListingEncoding::cp850, 0},   // not where lines begin
        {"F:\\w>tree /f\r\n\xA9\xC0\xA9\xA4"
         "a\r\n",
         ListingEncoding::cp850, 0},   // a prompt is no root
    };
    for (const Case& c : cases) {
        // Only the head is passed, with no file.
        const EncodingFound found = listing_encoding(c.head);
        EXPECT_EQ(found.encoding, c.encoding) << c.head;
        // The byte count tells the caller where the listing's text begins.
        EXPECT_EQ(found.bom, c.bom) << c.head;
    }
}

// Decodes the bytes in two calls split at `split`, then lets finish write out what a character cut
// at the end left held. For every split the result must be the same.
std::string decoded(ListingEncoding encoding, const std::string& bytes, size_t split) {
    ListingDecoder decoder(encoding);
    // Sized by the decoder's own room_for for all the bytes, plus room_for(0) more for finish.
    std::string out(ListingDecoder::room_for(bytes.size()) + ListingDecoder::room_for(0), '\0');
    char* end = decoder.decode(bytes.data(), bytes.data() + split, out.data());
    // The second call continues where the first one's output ended. A character cut by the split
    // must be completed here.
    end = decoder.decode(bytes.data() + split, bytes.data() + bytes.size(), end);
    end = decoder.finish(end);
    // The buffer is cut back to what was really written.
    out.resize(static_cast<size_t>(end - out.data()));
    return out;
}

// Decoders turn each encoding into code page 850 text, with '?' where a character is missing or
// the bytes are broken.
TEST(ListingDecoderTable, InvalidBytesAndCutCharactersWhereverTheBlockEnds) {
    struct Case {
        ListingEncoding encoding;
        std::string bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {ListingEncoding::utf8, "citt\xC3\xA0", "citt\x85"},
        {ListingEncoding::utf8, "\xE2\x94\x9C\xE2\x94\x80", "\xC3\xC4"},
        {ListingEncoding::utf8, "\xE4\xB8\xAD.txt", "?.txt"},   // not in code page 850
        {ListingEncoding::utf8,
         "a\x80"
         "b\xC0\xAF"
         "c\xED\xA0\x80",
         "a?b??c???"},
        {ListingEncoding::utf8, "ab\xE2\x94", "ab??"},   // cut at the end
        {ListingEncoding::utf8, "\xF0\x9F\x98\x80x", "?x"},
        {ListingEncoding::utf16le, std::string("a\0\xE0\0", 4), "a\x85"},
        {ListingEncoding::utf16le, std::string("a\0b", 3), "a"},   // the odd last byte is dropped
        {ListingEncoding::utf16le,
         std::string("\x3D\xD8\x00\xDE"
                     "a\0",
                     6),
         "?a"},
        {ListingEncoding::utf16le,
         std::string("\x3D\xD8"
                     "a\0\x00\xDE",
                     6),
         "?a?"},
        {ListingEncoding::utf16le, std::string("\x3D\xD8", 2), "?"},
        {ListingEncoding::utf16be, std::string("\0a\x25\x02\0\n", 6), "a\xB3\n"},
        {ListingEncoding::cp850, "citt\x85\xFF", "citt\x85\xFF"},
        {ListingEncoding::gbk, "\xA9\xC0\xA9\xA4\xB1\xB1.txt", "\xC3\xC4?.txt"},
        {ListingEncoding::gbk, "a\xA9\n\xA9", "a?\n?"},                       // a first byte without its second
        {ListingEncoding::big5, "\xA2\x7C\xA2\x77\xA5\x5F|", "\xC0\xC4?|"},   // second bytes "|" and "_"
        {ListingEncoding::shift_jis, "\x96\x7B\\\xB1", "?\\?"},               // 本, a backslash, a half-width ｱ
        {ListingEncoding::uhc, "\xA6\xA2  \xBC\xAD", "\xB3  ?"},
    };
    // Double-byte cases depend on the system's converter, as in the shapes test.
    const bool double_byte = converter_has_double_byte();
    for (const Case& c : cases) {
        if (is_double_byte(c.encoding) && !double_byte) continue;
        // Every split from 0 to the full length is tried, both ends included, so each character is
        // cut at every possible place.
        for (size_t split = 0; split <= c.bytes.size(); ++split) {
            EXPECT_EQ(decoded(c.encoding, c.bytes, split), c.text) << c.text << " split at " << split;
        }
    }
}

TEST_F(ListingsTest, EmptyAndBrokenListingsAreSearchedQuietly) {
    // A mark alone gives an empty listing and no hit. Each broken listing still has one line that
    // holds "a".
    const std::vector<std::pair<std::string, int>> cases = {
        {"\xFF\xFE", 0},
        {"\xEF\xBB\xBF", 0},
        {"\xFE\xFF", 0},
        {std::string("\xFF\xFE"
                     "a\0\n\0x",
                     7),
         1},   // odd length
        {"\xEF\xBB\xBF"
         "a\xFF\xFE\n"
         "\xC3\n",
         1},   // invalid bytes
        {std::string("\xFF\xFE"
                     "a\0\0\0b\0\n\0",
                     10),
         1},   // a NUL inside a line
    };
    for (const auto& [bytes, count] : cases) {
        write_file("a.txt", bytes);
        // The bytes are often unprintable, so a failure shows their count instead.
        EXPECT_EQ(search("a.txt", "a").count, count) << bytes.size() << " bytes";
    }
}

// A folder as the differential test writes it in each shape.
struct Entry {
    // Also the name that the shapes write.
    std::string name;   // UTF-8, as on disk
    bool folder = false;
    // Empty unless the entry is a link.
    std::string target;            // a link's
    // This order is kept by walk, and the tree writers depend on it.
    std::vector<Entry> children;   // files first, then folders, each by name
};

// Takes a snapshot of a folder on disk. Files come first, then folders, each sorted by path, since
// directory iteration order is unspecified.
Entry walk(const fs::path& folder) {
    // For the root, walked as ".", the name is ".".
    Entry entry{folder.filename().string(), true, {}, {}};
    std::vector<fs::path> files, folders;
    // is_directory follows links, so a link to a file is sorted with the files.
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        (e.is_directory() ? folders : files).push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& f : files) {
        // Only entries sorted as files get a link target. read_symlink gives the target as
        // written, such as "../q1.txt".
        const std::string target = fs::is_symlink(f) ? fs::read_symlink(f).string() : "";
        entry.children.push_back(Entry{f.filename().string(), false, target, {}});
    }
    // Folders are walked recursively, so the whole tree is captured in one call.
    for (const fs::path& f : folders) entry.children.push_back(walk(f));
    return entry;
}

struct Drawing {
    std::string bar, tee, corner;
};

// Draws a folder the way tree /f does: its files first, then a spacer, then each subfolder with
// its connector and contents. `indent` is what the lines above have open.
void windows_tree(const Entry& entry, const std::string& indent, const Drawing& d, std::vector<std::string>& out) {
    // Children put folders last, so the last child tells whether any subfolder follows.
    const bool subfolders = !entry.children.empty() && entry.children.back().folder;
    // Files are drawn with a bar only when subfolders continue below them; otherwise they are
    // indented by four spaces.
    const std::string unit = subfolders ? d.bar : "    ";
    bool files = false;
    for (const Entry& child : entry.children) {
        if (child.folder) continue;
        out.push_back(indent + unit + child.name);
        files = true;
    }
    // The spacer after the files is the bar alone when subfolders follow, and the bare indent
    // otherwise.
    if (files) out.push_back(indent + (subfolders ? d.bar.substr(0, d.bar.find(' ')) : ""));
    for (size_t i = 0; i < entry.children.size(); ++i) {
        const Entry& child = entry.children[i];
        if (!child.folder) continue;
        // The last child is a folder here, since folders come last.
        const bool last = i + 1 == entry.children.size();
        out.push_back(indent + (last ? d.corner : d.tee) + child.name);
        // Below a last folder there is no bar, just four spaces.
        windows_tree(child, indent + (last ? "    " : d.bar), d, out);
    }
}

// With `whole` (tree -f), each name behind the path of its folder.
void linux_tree(const Entry& entry, const std::string& indent, const Drawing& d, std::vector<std::string>& out,
                const std::string& whole = "") {
    // Files and folders are drawn together in the Entry's order, each with a connector.
    for (size_t i = 0; i < entry.children.size(); ++i) {
        const Entry& child = entry.children[i];
        const bool last = i + 1 == entry.children.size();
        // With `whole` set to ".", the child "Qfoto" is written "./Qfoto" and its child
        // "./Qfoto/Qvecchie". The prefix grows with each level.
        const std::string name = whole.empty() ? child.name : whole + "/" + child.name;
        // A link's target is written after " -> ", as Linux tree writes it.
        out.push_back(indent + (last ? d.corner : d.tee) + name + (child.target.empty() ? "" : " -> " + child.target));
        // The prefix passed down is this folder's full name, or stays empty when names are bare.
        if (child.folder) linux_tree(child, indent + (last ? "    " : d.bar), d, out, whole.empty() ? "" : name);
    }
}

// Writes each entry's full path, a parent before its contents. With a backslash separator it gives
// the dir /s /b form.
void find_list(const Entry& entry, const std::string& at, std::vector<std::string>& out, const char* separator = "/") {
    for (const Entry& child : entry.children) {
        out.push_back(at + separator + child.name);
        if (child.folder) find_list(child, at + separator + child.name, out, separator);
    }
}

// Writes the ls -R form: the folder's header ending in ':', then all its names. Each subfolder's
// part follows after an empty line.
void ls_list(const Entry& entry, const std::string& at, std::vector<std::string>& out) {
    out.push_back(at + ":");
    for (const Entry& child : entry.children) out.push_back(child.name);
    for (const Entry& child : entry.children) {
        if (!child.folder) continue;
        out.emplace_back();
        ls_list(child, at + "/" + child.name, out);
    }
}

TEST_F(ListingsTest, AFolderCapturedAndWrittenInEveryShapeGivesTheSameHits) {
    // Every name that holds q or Q is meant to be a hit.
    fs::create_directories("media/Qfoto/Qvecchie/Qvuota");
    fs::create_directories("media/Q musica");
    for (const char* file : {"media/q1.txt", "media/Qfoto/citt\u00E0 q.jpg", "media/Qfoto/Qvecchie/q 2019.jpg",
                             "media/Q musica/-q.mp3", "media/Q musica/q+.mp3"}) {
        // Empty files are enough, since only the names are listed.
        write_file(file, "");
    }
    // A link whose target alone holds the word (where the system makes links).
    std::error_code no_link;
    // The error code keeps the call from throwing where links cannot be made. The tree then simply
    // has no link, and walk sees none.
    fs::create_symlink("../q1.txt", "media/Q musica/zlink", no_link);
    fs::create_directory("catalogue");
    // The catalogue is an absolute path, so the capture still finds it after the working folder
    // changes.
    const std::string catalogue = folder + "/catalogue";
    const Result<DriveC, std::string> made = drive_c_create();
    ASSERT_TRUE(made.ok());
    // Done before capturing, so the capture has somewhere to write the program's own archive.
    prepare_archive_writing(catalogue);
    fs::current_path("media");
    // The capture runs from inside media, so its root is that folder, as is the walk on the next
    // line.
    const bool captured = capture_archive(Shell(made.value()), "own.txt", catalogue).ok();
    const Entry tree = walk(".");
    // The folder is left and the drive removed before the assertion, so a failed capture still
    // cleans up.
    fs::current_path("..");
    drive_c_remove();
    ASSERT_TRUE(captured);
    const Found own = search("catalogue/own.txt", "q");
    // Nine names hold q: q1.txt, Qfoto, its photo, Qvecchie, Qvuota, q 2019.jpg, Q musica and its
    // two files. The link zlink holds q only in its target, so it is not a hit.
    ASSERT_EQ(own.count, 9);

    const Drawing ascii{"|   ", "+---", "\\---"};
    const Drawing boxes{"\u2502   ", "\u251C\u2500\u2500\u2500", "\u2514\u2500\u2500\u2500"};
    const Drawing narrow{"\u2502  ", "\u251C\u2500", "\u2514\u2500"};
    // The Linux bar uses no-break spaces, as one of the shapes above does.
    const Drawing linux{"\u2502\u00A0\u00A0 ", "\u251C\u2500\u2500 ", "\u2514\u2500\u2500 "};
    // Each shape starts with its own heading or root lines. The writer calls below add the drawing
    // after them.
    std::vector<std::pair<const char*, std::vector<std::string>>> shapes = {
        {"tree /f /a", {"Folder PATH listing", "Volume serial number is 1234-5678", "C:."}},
        {"tree /f", {"C:."}},
        {"Linux tree", {"."}},
        {"find .", {"."}},
        {"ls -R", {}},
        {"tree /f, narrow units", {"C:."}},
        {"Linux tree of the folder given", {"media"}},
        {"tree -f", {"."}},
        {"dir /s /b", {}}};
    windows_tree(tree, "", ascii, shapes[0].second);
    windows_tree(tree, "", boxes, shapes[1].second);
    linux_tree(tree, "", linux, shapes[2].second);
    // Linux tree ends with a blank line and a summary, and neither may give a hit.
    shapes[2].second.insert(shapes[2].second.end(), {"", "3 directories, 5 files"});
    find_list(tree, ".", shapes[3].second);
    ls_list(tree, ".", shapes[4].second);
    windows_tree(tree, "", narrow, shapes[5].second);
    linux_tree(tree, "", linux, shapes[6].second);
    // tree -f writes each name behind "./" and the folders above it.
    linux_tree(tree, "", linux, shapes[7].second, ".");
    // dir /s /b gives full Windows paths with backslashes, with no root line of its own.
    find_list(tree, "C:\\MEDIA", shapes[8].second, "\\");
    for (const auto& [what, lines] : shapes) {
        for (const Encoding& encoding : ENCODINGS) {
            // Ended by a line end, or not.
            for (const size_t cut : {0, 2}) {
                std::string text = joined(lines, "\r\n");
                text.resize(text.size() - cut);
                write_file("a.txt", encoded(text, encoding.encoding, encoding.bom));
                const Found found = search("a.txt", "q");
                const std::string where = std::string(what) + ", " + encoding.what + (cut ? ", no last line end" : "");
                // Every hand-written shape must give exactly the paths and count of the program's
                // own archive.
                EXPECT_EQ(found.paths, own.paths) << where;
                EXPECT_EQ(found.count, own.count) << where;
            }
        }
    }
}

// Like find_list with backslashes, but all of a folder's children come before any of its
// subfolders are entered.
void dir_list(const Entry& entry, const std::string& at, std::vector<std::string>& out) {
    for (const Entry& child : entry.children) out.push_back(at + "\\" + child.name);
    for (const Entry& child : entry.children) {
        if (child.folder) dir_list(child, at + "\\" + child.name, out);
    }
}

// What a folder index should list for each folder of the tree: its
// entries, by name, an empty folder as a file where the shape draws files
// and folders alike.
void expected_folders(const Entry& entry, const std::string& path, bool empty_folders,
                      std::map<std::string, std::vector<FolderEntry>>& out) {
    // Using operator[] makes an entry even for a folder with no children, so an empty folder told
    // as a folder is expected to list as empty.
    std::vector<FolderEntry>& listed = out[path];
    for (const Entry& child : entry.children) {
        // An empty folder counts as a folder only where the shape tells it apart from a file.
        // Elsewhere it is expected as a file and is not entered.
        const bool told = child.folder && (empty_folders || !child.children.empty());
        listed.push_back(FolderEntry{child.name, told});
        if (told) expected_folders(child, path + "/" + child.name, empty_folders, out);
    }
    // Sorted by name, since the order an index gives is compared through sorted.
    std::sort(listed.begin(), listed.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
}

// Takes its argument by value and returns it sorted by name, so entries can be compared whatever
// order the index keeps.
std::vector<FolderEntry> sorted(std::vector<FolderEntry> entries) {
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

TEST_F(ListingsTest, EveryFolderOfEveryShapeAndEncodingIsListedAsOnDisk) {
    // "vuota" is the empty folder that some shapes cannot tell from a file.
    fs::create_directories("media/Foto/2019/vuota");
    fs::create_directories("media/Musica \u00E8 altro");
    for (const char* file :
         {"media/leggimi.txt", "media/Foto/citt\u00E0 al mare.jpg", "media/Foto/2019/a.jpg", "media/Foto/2019/b.jpg",
          "media/Musica \u00E8 altro/-q.mp3", "media/Musica \u00E8 altro/q+.mp3"}) {
        write_file(file, "");
    }
    fs::current_path("media");
    // walk runs from inside media so that the root's name is ".", as in the drawn forms.
    const Entry tree = walk(".");
    fs::current_path("..");

    const Drawing ascii{"|   ", "+---", "\\---"};
    const Drawing boxes{"\u2502   ", "\u251C\u2500\u2500\u2500", "\u2514\u2500\u2500\u2500"};
    const Drawing narrow{"\u2502  ", "\u251C\u2500", "\u2514\u2500"};
    const Drawing linux{"\u2502\u00A0\u00A0 ", "\u251C\u2500\u2500 ", "\u2514\u2500\u2500 "};
    struct Form {
        const char* what;
        std::vector<std::string> lines;
        // True where the form draws a folder differently from a file even when it is empty.
        bool empty_folders;   // an empty folder is told from a file
    };
    // Each form starts with its own heading or root lines. The writer calls below add the rest.
    std::vector<Form> forms = {
        {"tree /f /a", {"Folder PATH listing", "Volume serial number is 1234-5678", "C:."}, true},
        {"tree /f", {"C:."}, true},
        {"tree /f, narrow units", {"C:."}, true},
        {"Linux tree", {"."}, false},
        {"Linux tree of the folder given", {"media"}, false},
        {"find .", {"."}, false},
        {"ls -R", {}, true},
        {"dir /s /b", {}, false},
    };
    windows_tree(tree, "", ascii, forms[0].lines);
    windows_tree(tree, "", boxes, forms[1].lines);
    windows_tree(tree, "", narrow, forms[2].lines);
    linux_tree(tree, "", linux, forms[3].lines);
    // The summary line that ends a Linux tree.
    forms[3].lines.insert(forms[3].lines.end(), {"", "4 directories, 6 files"});
    // Drawn the same way as the Linux tree, but its root line names the folder instead of ".".
    linux_tree(tree, "", linux, forms[4].lines);
    find_list(tree, ".", forms[5].lines);
    ls_list(tree, ".", forms[6].lines);
    // Full paths written after C:\media.
    dir_list(tree, "C:\\media", forms[7].lines);
    for (const Form& form : forms) {
        std::map<std::string, std::vector<FolderEntry>> expected;
        // Worked out per form, because empty_folders changes what "vuota" is.
        expected_folders(tree, "", form.empty_folders, expected);
        for (const Encoding& encoding : ENCODINGS) {
            // Every form is read both with and without its last line end.
            for (const bool last_line_end : {true, false}) {
                std::string text = joined(form.lines, "\r\n");
                // Removes the last "\r\n", so the last line ends the file.
                if (!last_line_end) text.resize(text.size() - 2);
                write_file("a.txt", encoded(text, encoding.encoding, encoding.bom));
                const std::string where =
                    std::string(form.what) + ", " + encoding.what + (last_line_end ? "" : ", no last line end");
                // The whole index, and the one folder read again each time.
                Result<FolderIndex, IndexTrouble> index =
                    FolderIndex::build("a.txt", FolderIndex::Spelling::utf8, size_t{1} << 20);
                // The limit of 1 << 20 bytes (1048576) is far above the size of this listing, so
                // the index must be built.
                ASSERT_TRUE(index.ok()) << where;
                // With a budget of 0, no index is held, so each list call reads the archive for
                // that one folder alone. Both ways must agree.
                FolderIndexes once(FolderIndex::Spelling::utf8, 0);
                for (const auto& [path, entries] : expected) {
                    // Turns the map's key, empty for the root, into the list of names that list
                    // and path_at take.
                    const std::vector<std::string> names = folder_names(path);
                    const Result<FolderListing, IndexTrouble> listed = index.value().list(names);
                    ASSERT_TRUE(listed.ok()) << where << ": " << path;
                    // Each folder of the tree must be found, even an empty one.
                    EXPECT_TRUE(listed.value().exists) << where << ": " << path;
                    EXPECT_EQ(sorted(listed.value().entries), entries) << where << ": " << path;
                    // Each entry's first line leads back to its path.
                    ASSERT_EQ(listed.value().lines.size(), listed.value().entries.size()) << where << ": " << path;
                    for (size_t i = 0; i < listed.value().lines.size(); ++i) {
                        std::vector<std::string> entry = names;
                        entry.push_back(listed.value().entries[i].name);
                        // The depth is the entry's full name count. For Foto/2019/a.jpg it is 3,
                        // and path_at must give back those three names from a.jpg's line.
                        const auto back = index.value().path_at(listed.value().lines[i], entry.size());
                        ASSERT_TRUE(back.ok()) << where << ": " << path;
                        EXPECT_EQ(back.value(), entry) << where << ": " << path;
                    }
                    // The same folder read again from the archive alone, with no index kept.
                    const Result<FolderListing, IndexTrouble> alone = once.list("a.txt", names);
                    ASSERT_TRUE(alone.ok()) << where << ": " << path;
                    EXPECT_EQ(sorted(alone.value().entries), entries) << where << ": " << path;
                }
                // Neither a missing child of an existing folder nor a path through a file is an
                // error: the listing comes back, marked as not existing.
                EXPECT_FALSE(index.value().list({"Foto", "nessuna"}).value().exists) << where;
                EXPECT_FALSE(index.value().list({"leggimi.txt", "x"}).value().exists) << where;
            }
        }
    }
}

}   // namespace
