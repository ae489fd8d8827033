#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/archive_scan.h"
#include "engine/hit_paths.h"
#include "tests/engine/engine_test.h"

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
        const ArchiveScan scan = scanner.scan(file, SearchWord("needle"));
        EXPECT_EQ(scan.offsets, expected) << "blocks of " << block;
        EXPECT_EQ(scan.count, static_cast<int>(expected.size()));
        EXPECT_EQ(std::optional<ArchiveStamp>(scan.stamp), archive_stamp("a.txt"));
    }
}

}   // namespace
