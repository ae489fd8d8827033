/*
 * Tests the folder layer from inside a temporary folder with an accented name. It covers entering
 * that folder and reading it back as an absolute UTF-8 path, and refusing a missing folder while
 * the current one stays. It also covers classifying paths, and emptying or removing files while
 * folders and missing names are refused. Each test enters the folder first, so relative names
 * resolve inside it, and the fixture goes back to the starting folder afterwards.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/platform/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

using FoldersTest = TemporaryFolderTest;

TEST_F(FoldersTest, EntersAFolderWithAnAccentedNameAndTellsItBack) {
    ASSERT_TRUE(change_folder(folder()).done());
    const PathAnswer here = current_folder();
    ASSERT_TRUE(here.why.empty());
    EXPECT_TRUE(is_absolute_path(here.path));
    EXPECT_TRUE(fs::equivalent(fs::u8path(here.path), folder_));
    // The accented name must come back unchanged in the UTF-8 path.
    EXPECT_NE(here.path.find("città"), std::string::npos) << here.path;
}

TEST_F(FoldersTest, AMissingFolderIsRefusedWithAReasonAndTheCurrentOneStays) {
    ASSERT_TRUE(change_folder(folder()).done());
    const std::string missing = folder() + PATH_SEPARATOR + "missing";
    const Refusal entered = change_folder(missing);
    EXPECT_FALSE(entered.done());
    EXPECT_FALSE(entered.why.empty());
    // A refused change leaves the process in the folder it was in.
    EXPECT_TRUE(fs::equivalent(fs::u8path(current_folder().path), folder_));
    EXPECT_FALSE(check_listable(missing).done());
    EXPECT_TRUE(check_listable(".").done());
    EXPECT_TRUE(check_listable(folder()).done());
}

TEST_F(FoldersTest, TellsWhatAPathNames) {
    ASSERT_TRUE(change_folder(folder()).done());
    std::ofstream(fs::u8path("file.txt")) << "x";
    fs::create_directory(fs::u8path("sub"));
    fs::create_directory(fs::u8path("più"));
    const struct {
        const char* path;
        PathKind kind;
    } cases[] = {
        {"file.txt", PathKind::regular}, {"sub", PathKind::folder},   {"più", PathKind::folder},
        {".", PathKind::folder},         {"none", PathKind::missing}, {"sub/none", PathKind::missing},
    };
    // "sub/none" is missing even though "sub" exists, so a missing last part is enough.
    for (const auto& c : cases) EXPECT_EQ(path_kind(c.path), c.kind) << c.path;
}

TEST_F(FoldersTest, EmptiesAndRemovesFilesButNoFolder) {
    ASSERT_TRUE(change_folder(folder()).done());
    std::ofstream(fs::u8path("più.txt")) << "some bytes";
    fs::create_directory(fs::u8path("sub"));
    ASSERT_TRUE(empty_file("più.txt").done());
    EXPECT_EQ(fs::file_size(fs::u8path("più.txt")), 0U);
    EXPECT_TRUE(remove_file("più.txt").done());
    EXPECT_EQ(path_kind("più.txt"), PathKind::missing);
    // Once removed, the file is refused like the folder by both calls, and the folder is still
    // there afterwards.
    for (const char* refused : {"più.txt", "sub"}) {
        EXPECT_FALSE(remove_file(refused).done()) << refused;
        EXPECT_FALSE(empty_file(refused).done()) << refused;
    }
    EXPECT_EQ(path_kind("sub"), PathKind::folder);
}

TEST(PathsTest, RelativePathsAreNotAbsolute) {
    // The empty string counts as relative too.
    for (const char* path : {"", "media", "media/disco", ".", "..", "./x"}) {
        EXPECT_FALSE(is_absolute_path(path)) << path;
    }
}

}   // namespace
