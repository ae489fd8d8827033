/*
 * On POSIX only a leading slash makes a path absolute. typed_folder_path maps a drive-style typed
 * path onto a path from the root, with slashes for backslashes.
 */
#include <gtest/gtest.h>

#include "platform/folders.h"

namespace {

TEST(PosixPathsTest, OnlyASlashStartsAnAbsolutePath) {
    const struct {
        const char* path;
        bool absolute;
    } cases[] = {{"/", true}, {"/media", true}, {"c:\\media", false}, {"\\\\server\\share", false}};
    for (const auto& c : cases) EXPECT_EQ(is_absolute_path(c.path), c.absolute) << c.path;
    EXPECT_STREQ(PATH_SEPARATOR, "/");
}

// The console's way of typing a folder names the same folder here.
TEST(PosixPathsTest, ATypedDrivePathNamesTheFolderFromTheRoot) {
    const struct {
        const char* typed;
        const char* path;
    } cases[] = {{"c:\\media", "/media"},
                 {"D:\\foto\\città", "/foto/città"},
                 {"c:", ""},
                 {"..", ".."},
                 {"media\\disco", "media/disco"},
                 {"/srv/x", "/srv/x"}};
    // A bare drive like "c:" gives an empty path, and backslashes become slashes in relative paths
    // as well.
    for (const auto& c : cases) EXPECT_EQ(typed_folder_path(c.typed), c.path) << c.typed;
}

}   // namespace
