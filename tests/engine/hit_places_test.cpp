#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/archive_scan.h"
#include "engine/hit_paths.h"
#include "engine/hit_walk.h"
#include "tests/engine/engine_test.h"
#include "tests/engine/scan_reference.h"

namespace {

using HitPlacesTest = FolderTest;

// Every matched line's offset is where that line begins in the archive,
// whatever block ends fall inside the lines (short blocks put a block's end
// inside many lines, including the CR of a line end), and the stamp is the
// archive's as it stands.
TEST_F(HitPlacesTest, OffsetsAreTheMatchedLinesStartsAcrossBlockEnds) {
    std::string archive = ".\r\n";
    std::vector<uint64_t> expected;
    for (int i = 0; i < 300; ++i) {
        const bool hit = i % 3 != 1;
        if (hit) expected.push_back(archive.size());
        archive += std::string(static_cast<size_t>(i % 7) * 4, ' ') + "|   " +
                   std::string(static_cast<size_t>(i % 11), 'x') + (hit ? "Needle" : "other") + std::to_string(i) +
                   (i % 5 == 0 ? "\n" : "\r\n");
    }
    write_file("a.txt", archive);
    for (const size_t block : {size_t{3}, size_t{7}, size_t{64}, SCAN_BLOCK}) {
        ArchiveScanner scanner(block);
        ArchiveFile file("a.txt");
        MatchedLines matched;
        const ArchiveScan scan = scanner.scan(file, SearchWord("needle"), nullptr, &matched);
        EXPECT_EQ(matched.offsets, expected) << "blocks of " << block;
        EXPECT_EQ(scan.count, static_cast<int>(expected.size()));
        EXPECT_EQ(std::optional<ArchiveStamp>(scan.stamp), archive_stamp("a.txt"));
    }
}

}   // namespace

namespace {

// Every hit's path in order, and the place of each hit noted on the way.
class EveryPath : public WalkSink {
public:
    explicit EveryPath(HitWalk* noting = nullptr) : noting_(noting) {}
    void path(const HitPath& hit, uint64_t line) override {
        paths.push_back(hit.text);
        if (noting_) places.push_back(noting_->place_here(line));
    }
    bool enough() const override { return noting_ == nullptr && paths.size() >= 3; }
    bool wants_places() const override { return noting_ != nullptr; }
    std::vector<std::string> paths;
    std::vector<WalkPlace> places;

private:
    HitWalk* noting_;
};

using HitWalkTest = FolderTest;

// A walk started at any hit's place, its folders read again from their
// lines, gives the paths that the walk from the start gave from that hit
// on, whatever the encoding (offsets are in the decoded text) and however
// deep and long the folders above it.
TEST_F(HitWalkTest, AWalkFromAnyPlaceGivesThePathsOfTheWalkFromTheStart) {
    std::string tree = "C:.\r\n";
    std::string indent;
    std::string folders;
    for (int depth = 0; depth < 40; ++depth) {
        const std::string name = "cartella " + std::string(static_cast<size_t>(depth) * 5, 'x') + std::to_string(depth);
        tree += indent + "+---" + name + "\r\n";
        folders += (depth > 0 ? "/" : "") + name;
        indent += "|   ";
        for (int file = 0; file < 2000; ++file) tree += indent + "    Needle " + std::to_string(file) + "\r\n";
    }
    std::string utf16 = "\xFF\xFE";
    for (const char c : tree) utf16 += std::string{c, '\0'};
    for (const std::string& archive : {tree, utf16}) {
        write_file("a.txt", archive);
        const ArchiveStamp stamp = *archive_stamp("a.txt");
        HitWalk walk("a.txt", stamp, "needle", true);
        EveryPath all(&walk);
        ASSERT_EQ(walk.run(all), WalkEnd::done);
        ASSERT_EQ(all.paths.size(), 80000u);
        EXPECT_EQ(all.paths[79999], folders + "/Needle 1999");
        for (const size_t at : {size_t{0}, size_t{1999}, size_t{2000}, size_t{41234}, size_t{79998}}) {
            EveryPath some;
            ASSERT_EQ(walk.run_from(all.places[at], some), WalkEnd::done);
            ASSERT_GE(some.paths.size(), 2u);
            for (size_t i = 0; i < some.paths.size() && at + i < all.paths.size(); ++i)
                EXPECT_EQ(some.paths[i], all.paths[at + i]) << at << "+" << i;
        }
    }
}

}   // namespace
