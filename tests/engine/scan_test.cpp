#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/archive_scan.h"
#include "engine/scan_text.h"
#include "engine/search_run.h"
#include "tests/engine/engine_test.h"

namespace {

const char* naive_find(const std::string& text, const std::string& lower_word) {
    for (size_t at = 0; at + lower_word.size() <= text.size(); ++at) {
        bool equal = true;
        for (size_t i = 0; i < lower_word.size() && equal; ++i) {
            equal = fold_byte(static_cast<unsigned char>(text[at + i])) == static_cast<unsigned char>(lower_word[i]);
        }
        if (equal) return text.data() + at;
    }
    return nullptr;
}

// Bytes that matter to the search: letters of both cases, the prefix
// characters, line ends, and code page 850's accented letters and 0xFF.
char random_byte(std::mt19937& rng) {
    static const std::string bytes =
        "aAbBzZqQ -|+\\\r\n.\x85\xB7\xFF\x1A"
        "0";
    return bytes[rng() % bytes.size()];
}

}   // namespace

namespace {

// Every finder that this processor can run, with its name.
using Finder = const char* (*)(const char*, const char*, const FoldedWord&);
std::vector<std::pair<const char*, Finder>> finders() {
    std::vector<std::pair<const char*, Finder>> all = {{"find_folded", find_folded},
                                                       {"portable", find_folded_portable}};
#if defined(__x86_64__)
    all.emplace_back("sse2", find_folded_sse2);
    if (__builtin_cpu_supports("avx2")) all.emplace_back("avx2", find_folded_avx2);
#endif
    return all;
}

}   // namespace

// Every finder against a plain search, for words of 1 to 40 bytes around
// every group boundary, the word planted or not.
TEST(FindFolded, AgreesWithAPlainSearch) {
    std::mt19937 rng(7);
    for (int round = 0; round < 4000; ++round) {
        std::string word(1 + rng() % 40, ' ');
        for (char& c : word) c = static_cast<char>(fold_byte(static_cast<unsigned char>(random_byte(rng))));
        std::string text(rng() % 150, ' ');
        for (char& c : text) c = random_byte(rng);
        if (rng() % 2 && word.size() <= text.size()) {
            const size_t at = rng() % (text.size() - word.size() + 1);
            for (size_t i = 0; i < word.size(); ++i) {
                const char c = word[i];
                text[at + i] = rng() % 2 && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
            }
        }
        const FoldedWord folded = fold_word(word);
        const char* begin = text.data();
        const char* end = begin + text.size();
        const char* expected = naive_find(text, word);
        for (const auto& [name, finder] : finders())
            EXPECT_EQ(finder(begin, end, folded), expected) << name << " " << round;
    }
}

// Chosen cases, each at every start offset from 0 to 40 in a range that ends
// right behind the text, so that the word meets each group's edges and the
// range's end: every finder gives the plain search's answer.
TEST(FindFolded, ChosenCasesAtEveryGroupEdge) {
    const std::pair<std::string, std::string> cases[] = {
        {"FOTO.JPG", "foto"},                             // upper case text
        {"x", "x"},                                       // a word of one byte
        {"ab", "abc"},                                    // longer than the text
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "aab"},   // many false starts
        {"\xFF\x80\xE0\xC0", "\xe0\xc0"},                 // bytes with the high bit set
        {"\xDF\x7F", "\xff"},                             // 0xDF | 0x20 must not become 0xFF
        {"[@`{", "{"},                                    // the neighbours of the letters
        {"@", "`"},
        {"Z z", "z z"},
        {std::string(70, '-') + "Q", "q"},   // past two AVX2 groups
        {std::string(70, '-') + "Qz", "qz"},
        {std::string(65, 'a'), "b"},   // absent
    };
    for (const auto& [text, word] : cases) {
        const FoldedWord folded = fold_word(word);
        for (size_t offset = 0; offset <= 40; ++offset) {
            const std::string padded = std::string(offset, '.') + text;
            const char* expected = naive_find(padded, word);
            // A copy of exactly the padded size, so that a read past the end
            // is caught by the sanitizer.
            const std::unique_ptr<char[]> exact(new char[padded.size()]);
            std::memcpy(exact.get(), padded.data(), padded.size());
            const char* begin = exact.get();
            const char* end = begin + padded.size();
            for (const auto& [name, finder] : finders()) {
                const char* found = finder(begin, end, folded);
                EXPECT_EQ(found == nullptr ? -1 : found - begin, expected == nullptr ? -1 : expected - padded.data())
                    << name << " " << word << " at " << offset;
            }
        }
    }
}

// Every search for a doubled byte against a plain one, back from the end,
// over texts of the connectors' bytes from empty to past four AVX2 groups;
// each text in an allocation of its own size, so that a read outside it is
// caught by the sanitizer.
TEST(LastDoubled, AgreesWithAPlainSearch) {
    using Doubled = const char* (*)(const char*, const char*, char, char);
    std::vector<std::pair<const char*, Doubled>> all = {{"last_doubled", last_doubled},
                                                        {"portable", last_doubled_portable}};
#if defined(__x86_64__)
    all.emplace_back("sse2", last_doubled_sse2);
    if (__builtin_cpu_supports("avx2")) all.emplace_back("avx2", last_doubled_avx2);
#endif
    static const std::string bytes = "--\xC4\xC4+a |\n";
    std::mt19937 rng(11);
    for (int round = 0; round < 3000; ++round) {
        const size_t size = rng() % 140;
        const std::unique_ptr<char[]> text(new char[size]);
        // Mostly lone bytes, so that the pairs are few and stand anywhere.
        for (size_t i = 0; i < size; ++i) text[i] = rng() % 8 ? "ab \n"[rng() % 4] : bytes[rng() % bytes.size()];
        const char* begin = text.get();
        const char* end = begin + size;
        const char* expected = nullptr;
        for (const char* p = end; !expected && p - begin > 1; --p) {
            if ((p[-1] == '-' || p[-1] == '\xC4') && p[-2] == p[-1]) expected = p - 1;
        }
        for (const auto& [name, doubled] : all)
            EXPECT_EQ(doubled(begin, end, '-', '\xC4'), expected) << name << " " << round;
    }
}

using ArchiveScanTest = FolderTest;

// Candidates that only look like hits: the word inside the prefix, across
// the prefix's end, or across the line end.
TEST_F(ArchiveScanTest, OnlyTheTextBehindThePrefixAndBeforeTheLineEndCounts) {
    struct Case {
        std::string archive, word;
        int hits;
        std::string lines;
    };
    const Case cases[] = {
        {"+---x\r\nab-c\r\n", "-", 1, "ab-c:"},   // a prefix hit, then a real one on the next line
        {"|   +---abc\r\n", "-a", 0, ""},         // across the prefix's end
        {"|   +---abc-A\r\n", "-a", 1, "abc-a:"},
        {"+---- -x\r\n", "- -", 0, ""},    // the whole candidate is prefix
        {"ab\r\n", "b\r", 0, ""},          // CR LF is the line end, not text
        {"ab\r\r\n", "B\r", 1, "ab\r:"},   // a CR before it is text
        {"a\nb\r\n", "a\nb", 0, ""},       // a line never holds a line feed
        {"\r\n\r\n|   \r\n", "\r", 0, ""},
    };
    for (const Case& c : cases) {
        write_file("a.txt", c.archive);
        const SearchedArchive found = search_one("a.txt", c.word);
        EXPECT_EQ(found.count, c.hits) << c.archive;
        EXPECT_EQ(found.lines, c.lines) << c.archive;
    }
}

// A line far longer than a read block, matched by a word far behind its
// start and kept cut for display, then a small archive scanned with the same
// scanner: nothing of the first may show in the second.
TEST_F(ArchiveScanTest, AVeryLongLineAndTheNextArchive) {
    const std::string long_name = "|   " + std::string(700000, 'x') + "NeedLe.txt";
    write_file("long.txt", "|   needle one\r\n" + long_name + "\r\n|   last NEEDLE\r\n");
    const SearchedArchive found = search_one("long.txt", "needle");
    EXPECT_EQ(found.count, 3);
    EXPECT_EQ(found.lines, "needle one:" + long_name.substr(4, SHOWN_LINE) + ":last needle:");

    write_file("short.txt", "|   x\r\n|   needle two\r\n|   unfinished needle");
    const SearchedArchive next = search_one("short.txt", "needle");
    EXPECT_EQ(next.count, 2);
    EXPECT_EQ(next.lines, "needle two:unfinished needle:");
}

namespace {

// Counts the matched lines handed to it during the scan, then reads the
// archive again and tells its name, that count and its first line.
class NameAndCount : public FollowingScan {
public:
    explicit NameAndCount(std::string archive) : archive_(std::move(archive)) {}
    void matched(std::string_view, uint64_t) override { ++matched_; }
    FollowedUp follow(const ArchiveScan& scan) override {
        std::ifstream file(archive_, std::ios::binary);
        std::string first;
        std::getline(file, first);
        return FollowedUp{
            {archive_ + " " + std::to_string(matched_) + " " + first}, static_cast<size_t>(scan.count), true};
    }

private:
    std::string archive_;
    int matched_ = 0;
};

class NamesAndCounts : public ScanFollowUp {
public:
    std::unique_ptr<FollowingScan> start(const std::string& archive) const override {
        return std::make_unique<NameAndCount>(archive);
    }
};

}   // namespace

// Each archive comes with what its follow-up made of its scan and of the
// matched lines handed to it during the scan, on whichever thread scanned
// it, in the listing's order; an archive that cannot be opened, with
// nothing.
TEST_F(ArchiveScanTest, EachScanComesWithItsFollowUp) {
    std::vector<ListedArchive> archives;
    std::vector<std::string> expected;
    for (int i = 0; i < 60; ++i) {
        const std::string name = "a" + std::to_string(i) + ".txt";
        archives.push_back(ListedArchive{name, name});
        if (i == 41) {
            std::filesystem::create_directory(name);
            expected.emplace_back();
            continue;
        }
        std::string text = "D:" + std::to_string(i) + "\r\n";
        for (int line = 0; line < (i % 7) * 3000; ++line) text += line % 5 == 0 ? "|   foto\r\n" : "|   altro\r\n";
        write_file(name, text);
        expected.push_back(name + " " + std::to_string((i % 7) * 600) + " D:" + std::to_string(i) + "\r");
    }
    ScanSink quiet;
    const NamesAndCounts follow_up;
    SearchRun run(archives, "foto", quiet, WordSpelling::cp850, 0, &follow_up);
    for (const std::string& text : expected) {
        const std::optional<ArchiveFound> found = run.find_in();
        ASSERT_TRUE(found);
        EXPECT_EQ(found->followed.text, text.empty() ? std::vector<std::string>{} : std::vector<std::string>{text})
            << found->archive.shown;
        EXPECT_EQ(found->followed.whole, !text.empty());
    }
    EXPECT_FALSE(run.find_in());
}
