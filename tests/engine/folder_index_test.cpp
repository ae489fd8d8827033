// The folder index beyond the listing shapes: an archive changed under it,
// the memory it holds, the indexes dropped when they hold too much, and the
// reading that tells how far it came.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/folder_index.h"
#include "platform/files.h"
#include "tests/engine/engine_test.h"

namespace {

class FolderIndexTest : public FolderTest {};

// A medium of `folders` folders of `files` files each.
std::string medium(int folders, int files, const std::string& stem = "file") {
    std::string text = "C:.\r\n";
    for (int f = 0; f < folders; ++f) {
        text += (f + 1 == folders ? "\\---" : "+---") + std::string("cartella ") + std::to_string(f) + "\r\n";
        const std::string unit = f + 1 == folders ? "    " : "|   ";
        for (int i = 0; i < files; ++i) text += unit + "    " + stem + " " + std::to_string(i) + ".jpg\r\n";
    }
    return text;
}

std::vector<std::string> names_of(const FolderListing& listing) {
    std::vector<std::string> names;
    for (const FolderEntry& entry : listing.entries) names.push_back(entry.name + (entry.folder ? "/" : ""));
    return names;
}

TEST_F(FolderIndexTest, AnArchiveReplacedOrChangedIsReadAnew) {
    write_file("a.txt", medium(2, 2));
    FolderIndexes indexes(FolderIndex::Spelling::utf8);
    Result<FolderListing, IndexTrouble> listed = indexes.list("a.txt", {"cartella 1"});
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(names_of(listed.value()), (std::vector<std::string>{"file 0.jpg", "file 1.jpg"}));
    write_file("b.txt", medium(2, 3, "foto"));
    ASSERT_TRUE(rename_replacing("b.txt", "a.txt").done());
    listed = indexes.list("a.txt", {"cartella 1"});
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(names_of(listed.value()), (std::vector<std::string>{"foto 0.jpg", "foto 1.jpg", "foto 2.jpg"}));
    // The same file written again in place, to the same size.
    write_file("a.txt", medium(2, 3, "fото"));
    listed = indexes.list("a.txt", {"cartella 0"});
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(names_of(listed.value()).front(), "fото 0.jpg");
    std::remove("a.txt");
    EXPECT_FALSE(indexes.list("a.txt", {}).ok());
}

TEST_F(FolderIndexTest, AnIndexHoldsAQuarterOfItsArchiveAtMostAndTheIndexesTheirBudget) {
    const std::string text = medium(50, 2000);
    write_file("a.txt", text);
    const Result<FolderIndex, IndexTrouble> index =
        FolderIndex::build("a.txt", FolderIndex::Spelling::utf8, text.size() / 4);
    ASSERT_TRUE(index.ok());
    EXPECT_LE(index.value().memory(), text.size() / 4);
    // Past its limit it is not built, and the folder asked for is read alone.
    EXPECT_EQ(FolderIndex::build("a.txt", FolderIndex::Spelling::utf8, text.size() / 100).why(),
              IndexTrouble::too_large);
    FolderIndexes small(FolderIndex::Spelling::utf8, index.value().memory() * 2);
    for (const char* name : {"b.txt", "c.txt", "d.txt"}) write_file(name, text);
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
        const Result<FolderListing, IndexTrouble> listed = small.list(name, {"cartella 49"});
        ASSERT_TRUE(listed.ok());
        EXPECT_EQ(listed.value().entries.size(), 2000U);
        EXPECT_LE(small.memory(), index.value().memory() * 2);
    }
    const Result<FolderListing, IndexTrouble> top = FolderIndexes(FolderIndex::Spelling::utf8, 0).list("a.txt", {});
    ASSERT_TRUE(top.ok());
    EXPECT_EQ(top.value().entries.size(), 50U);
}

}   // namespace

// The reading of an archive for its index tells how far it came after each
// block, up to the archive's size, and stops when told to; nothing of a
// stopped reading is kept, so the next listing reads the archive whole.
TEST_F(FolderIndexTest, TheReadingTellsHowFarItCameAndStopsWhenTold) {
    const std::string text = medium(20, 4000);
    write_file("a.txt", text);
    std::vector<uint64_t> done;
    const Result<FolderIndex, IndexTrouble> index = FolderIndex::build("a.txt", FolderIndex::Spelling::cp850, SIZE_MAX,
                                                                       nullptr, [&](uint64_t read, uint64_t total) {
                                                                           EXPECT_EQ(total, text.size());
                                                                           done.push_back(read);
                                                                           return true;
                                                                       });
    ASSERT_TRUE(index.ok());
    ASSERT_GE(done.size(), 3U);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), text.size());

    FolderIndexes indexes(FolderIndex::Spelling::cp850);
    int blocks = 0;
    const Result<FolderListing, IndexTrouble> stopped =
        indexes.list("a.txt", {}, [&blocks](uint64_t, uint64_t) { return ++blocks < 2; });
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.why(), IndexTrouble::stopped);
    EXPECT_EQ(blocks, 2);
    EXPECT_EQ(indexes.memory(), 0U);
    const Result<FolderListing, IndexTrouble> listed = indexes.list("a.txt", {"cartella 19"});
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed.value().entries.size(), 4000U);
}
