#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/archive_scan.h"
#include "engine/hit_lookup.h"
#include "engine/hit_walk.h"
#include "tests/engine/engine_test.h"

namespace {

// Every path (or line) handed on, in order; the first `skip` dropped, as
// after a lookup that stopped.
class Records : public WalkSink {
public:
    void path(const HitPath& hit, uint64_t) override {
        if (skip > 0) {
            --skip;
            return;
        }
        texts.push_back(hit.text);
    }
    std::vector<std::string> texts;
    size_t skip = 0;
};

ArchiveScan scanned(const std::string& archive, const std::string& word, size_t placed) {
    ArchiveFile file(archive);
    ArchiveScanner scanner;
    return scanner.scan_placing(file, SearchWord(word), nullptr, placed);
}

// The records of a lookup, from the lines the scan placed or by a scan of
// its own, and the walk's after where the lookup stopped; whether the
// lookup went through alone.
std::vector<std::string> looked_up(const std::string& archive, const std::string& word, size_t placed, bool& alone) {
    const ArchiveScan scan = scanned(archive, word, placed);
    Records records;
    alone = hits_can_be_looked_up(scan);
    if (alone) {
        const LookedUp looked = look_up_hits(archive, scan, word, records);
        EXPECT_EQ(looked.end, WalkEnd::done);
        if (looked.finished) return records.texts;
        alone = false;
        records.skip = looked.handed;
    }
    HitWalk walk(archive, scan.stamp, word, true, HitWalk::Spelling::utf8);
    EXPECT_EQ(walk.run(records), WalkEnd::done);
    return records.texts;
}

// The records of lookups made during a scan in blocks of the given size, and
// the walk's after where they stopped; whether they went through alone.
std::vector<std::string> looked_up_in_scan(const std::string& archive, const std::string& word, size_t block,
                                           bool& alone) {
    Records records;
    LookupsInScan lookups(records);
    ArchiveFile file(archive);
    ArchiveScanner scanner(block);
    const ArchiveScan scan = scanner.scan(file, SearchWord(word), nullptr, &lookups);
    const std::optional<LookedUp> looked = lookups.finish(scan);
    alone = looked && looked->finished;
    if (alone) return records.texts;
    if (!looked) records.texts.clear();
    records.skip = looked ? looked->handed : 0;
    HitWalk walk(archive, scan.stamp, word, true, HitWalk::Spelling::utf8);
    EXPECT_EQ(walk.run(records), WalkEnd::done);
    return records.texts;
}

// Whether the lookup of the hits that the scan placed went through alone.
bool looked_up_alone(const std::string& archive, const std::string& word) {
    bool alone = false;
    looked_up(archive, word, 4096, alone);
    return alone;
}

std::vector<std::string> walked(const std::string& archive, const std::string& word) {
    const ArchiveScan scan = scanned(archive, word, 0);
    Records records;
    HitWalk walk(archive, scan.stamp, word, true, HitWalk::Spelling::utf8);
    EXPECT_EQ(walk.run(records), WalkEnd::done);
    return records.texts;
}

// A tree of `lines` lines drawn with the units and connectors given, its
// names drawn from a few words (so that every word hits often and rarely
// alike); when `breaking`, some names look like drawing, and now and then
// a line breaks the drawing's rules.
std::string random_tree(uint64_t seed, size_t lines, const std::string& unit, const std::string& folder,
                        const std::string& last, bool linux_root, bool breaking = true) {
    uint64_t state = seed;
    const auto next = [&state](uint64_t below) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (state >> 33) % below;
    };
    const std::vector<std::string> words =
        breaking ? std::vector<std::string>{"foto", "musica -- live", "alfa-beta", "zeta", "+---piu", "x \xC4\xC4 y"}
                 : std::vector<std::string>{"foto", "musica live", "alfa-beta", "zeta", "piu", "x y"};
    std::string text = linux_root ? ".\n" : "Elenco del percorso delle cartelle\r\nC:.\r\n";
    size_t depth = 0;
    for (size_t i = 0; i < lines; ++i) {
        std::string indent;
        const uint64_t kind = next(20);
        if (kind < 4 && depth < 30) {   // a folder one level down, or back up
            const size_t units = next(depth + 1);
            for (size_t u = 0; u < units; ++u) indent += unit;
            text += indent + (next(2) ? folder : last) + words[next(words.size())] + std::to_string(i) + "\r\n";
            depth = units + 1;
        } else if (kind == 4 && breaking) {   // a folder that skips levels, or a spacer
            text += std::string(4 * (depth + 2), ' ') + folder + "salto" + "\r\n";
            text += unit + "\r\n";
        } else {
            for (size_t u = 0; u <= depth; ++u) indent += unit;
            text += indent + words[next(words.size())] + " " + std::to_string(i) +
                    (next(50) || !breaking ? "" : std::string(5000, 'L')) + "\r\n";
        }
    }
    return text;
}

// A unit, a folder's connector and a last folder's, of tree /a, the drawn
// tree, the narrow units and Linux's tree (whose root is its first line).
std::vector<std::vector<std::string>> four_shapes() {
    return {
        {"|   ", "+---", "\\---"},
        {"\xB3   ", "\xC3\xC4\xC4\xC4", "\xC0\xC4\xC4\xC4"},
        {"\xB3  ", "\xC3\xC4", "\xC0\xC4"},
        {"|   ", "|-- ", "`-- "},
    };
}

using HitLookupTest = FolderTest;

// The paths looked up from the hits' lines are the walk's, byte for byte
// and in order, for every tree shape, hit densities from a few to every
// line, folders that skip a level, long lines and headings; whether the
// lines were placed by the search's scan or found by a scan of its own.
TEST_F(HitLookupTest, LookedUpPathsAreTheWalksInEveryTreeShape) {
    struct Shape {
        std::string unit, folder, last;
        bool linux_root;
    };
    const std::vector<Shape> shapes = {
        {"|   ", "+---", "\\---", false},
        {"\xB3   ", "\xC3\xC4\xC4\xC4", "\xC0\xC4\xC4\xC4", false},
        {"\xA6   ", "+---", "\\---", false},
        {"\xB3  ", "\xC3\xC4", "\xC0\xC4", false},
        {"\xB3   ", "\xC3\xC4\xC4 ", "\xC0\xC4\xC4 ", true},
        {"|   ", "|-- ", "`-- ", true},
    };
    bool some_alone = false;
    for (size_t s = 0; s < shapes.size(); ++s) {
        const Shape& shape = shapes[s];
        write_file("a.txt", random_tree(s + 1, 20000, shape.unit, shape.folder, shape.last, shape.linux_root));
        for (const std::string word : {"foto", "zeta", "piu", "live", "12345", "salto", "1", "elenco", "c:", "l"}) {
            const std::vector<std::string> expected = walked("a.txt", word);
            for (const size_t placed : {size_t{0}, size_t{4096}}) {
                bool alone = false;
                EXPECT_EQ(looked_up("a.txt", word, placed, alone), expected) << s << " " << word << " " << placed;
                some_alone = some_alone || alone;
            }
            for (const size_t block : {size_t{700}, SCAN_BLOCK}) {
                bool alone = false;
                EXPECT_EQ(looked_up_in_scan("a.txt", word, block, alone), expected) << s << " " << word << " " << block;
            }
        }
    }
    EXPECT_TRUE(some_alone);
}

// During the scan, the lookups of a tree that keeps the drawing's rules go
// through alone, whatever the blocks it is read in (lines, connectors and
// headings across their ends), and give the walk's paths.
TEST_F(HitLookupTest, LookupsDuringTheScanGoThroughAWholeTree) {
    const std::vector<std::vector<std::string>> shapes = four_shapes();
    for (size_t s = 0; s < shapes.size(); ++s) {
        write_file("a.txt", random_tree(s + 3, 6000, shapes[s][0], shapes[s][1], shapes[s][2], s == 3, false));
        for (const std::string word : {"foto", "zeta", "12", "elenco", "l", "c:"}) {
            const std::vector<std::string> expected = walked("a.txt", word);
            for (const size_t block : {size_t{7}, size_t{64}, size_t{700}, SCAN_BLOCK}) {
                bool alone = false;
                EXPECT_EQ(looked_up_in_scan("a.txt", word, block, alone), expected) << s << " " << word << " " << block;
                EXPECT_EQ(alone, !expected.empty()) << s << " " << word << " " << block;
            }
        }
    }
}

// Lists and listings in other encodings are walked as before.
TEST_F(HitLookupTest, FlatListsAndOtherEncodingsAreLeftToTheWalk) {
    write_file("flat.txt", "./a\n./a/foto.jpg\n./b/foto.png\n");
    EXPECT_FALSE(hits_can_be_looked_up(scanned("flat.txt", "foto", 4096)));
    write_file("utf8.txt", "C:.\n+---citt\xC3\xA0\n|       foto.jpg\n");
    EXPECT_FALSE(hits_can_be_looked_up(scanned("utf8.txt", "foto", 4096)));
    write_file("tree.txt", "C:.\r\n+---citt\x85\r\n|       foto.jpg\r\n");
    EXPECT_TRUE(hits_can_be_looked_up(scanned("tree.txt", "foto", 4096)));
    bool alone = false;
    EXPECT_EQ(looked_up("tree.txt", "foto", 4096, alone), std::vector<std::string>{"citt\xC3\xA0/foto.jpg"});
    EXPECT_TRUE(alone);
}

// The paths (code page 850) of a pass of a view's lookups, noting a place
// at every `every`-th hit as the path view notes one at a sub-page's first.
class PlacedRecords : public Records {
public:
    PlacedRecords(HitLookups& lookups, size_t every) : lookups_(lookups), every_(every) {}
    void path(const HitPath& hit, uint64_t line) override {
        if (texts.size() % every_ == 0) places.emplace_back(texts.size(), lookups_.place_here(line));
        Records::path(hit, line);
    }
    std::vector<std::pair<size_t, WalkPlace>> places;   // the hit's index and its place

private:
    HitLookups& lookups_;
    size_t every_;
};

// At most `most` paths handed on, as a sub-page takes them.
class FirstRecords : public Records {
public:
    explicit FirstRecords(size_t most) : most_(most) {}
    bool enough() const override { return texts.size() >= most_; }

private:
    size_t most_;
};

// A view's lookups give the walk's paths (code page 850), in every tree
// shape and density: from the first hit, and from each place noted on the
// way, the hits that follow it; unsure only where the one-off lookup is.
TEST_F(HitLookupTest, AViewsLookupsFromEachPlaceAreTheWalks) {
    const std::vector<std::vector<std::string>> shapes = four_shapes();
    size_t sure = 0;
    for (size_t t = 0; t < 2 * shapes.size(); ++t) {
        const size_t s = t % shapes.size();
        const bool breaking = t >= shapes.size();
        write_file("a.txt", random_tree(t + 7, 6000, shapes[s][0], shapes[s][1], shapes[s][2], s == 3, breaking));
        for (const std::string word : {"foto", "zeta", "salto", "12", "elenco", "l"}) {
            const ArchiveScan scan = scanned("a.txt", word, 4096);
            if (!hits_can_be_looked_up(scan) || scan.hit_lines.empty()) continue;
            HitWalk walk("a.txt", scan.stamp, word, true);
            Records walked_cp850;
            ASSERT_EQ(walk.run(walked_cp850), WalkEnd::done);
            HitLookups lookups("a.txt", scan.stamp, scan.shape, scan.hit_lines);
            PlacedRecords records(lookups, 5);
            const LookedUp looked = lookups.run(records);
            EXPECT_EQ(looked.end, WalkEnd::done);
            const bool alone = looked.finished;
            EXPECT_EQ(alone, looked_up_alone("a.txt", word)) << s << " " << word;
            if (!alone) continue;
            ++sure;
            EXPECT_EQ(records.texts, walked_cp850.texts) << s << " " << word;
            for (const auto& [first, place] : records.places) {
                FirstRecords page(16);
                EXPECT_EQ(lookups.run_from(place, page).end, WalkEnd::done);
                const auto from = walked_cp850.texts.begin() + static_cast<long>(first);
                const std::vector<std::string> expected(
                    from, from + static_cast<long>(std::min<size_t>(16, walked_cp850.texts.size() - first)));
                EXPECT_EQ(page.texts, expected) << s << " " << word << " from " << first;
            }
        }
    }
    EXPECT_GT(sure, 20u);
}

}   // namespace
