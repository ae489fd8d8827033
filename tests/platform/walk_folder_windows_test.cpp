/*
 * On Windows an entry is hidden by its attribute. Setting FILE_ATTRIBUTE_HIDDEN on one file makes
 * only that entry read as hidden.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/folders.h"
#include "platform/walk_folder.h"
#include "platform/wide_windows.h"
#include "tests/platform/temporary_folder.h"

namespace {

using WindowsWalkFolderTest = TemporaryFolderTest;

// The hidden attribute hides a name.
TEST_F(WindowsWalkFolderTest, TheHiddenAttributeHidesAName) {
    write(in("nascosto.txt"), "x");
    write(in("visibile.txt"), "x");
    // The UTF-8 path is converted to a wide string for the Windows call.
    ASSERT_TRUE(SetFileAttributesW(utf8_to_wide(in("nascosto.txt")).c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(change_folder(folder()).done());
    std::vector<char> buffer(4096);
    const FolderRead read = WalkFolder::current().read(buffer);
    // Only the two files are listed, with no "." or ".." entries.
    ASSERT_EQ(read.entries.size(), 2u);
    for (const WalkEntry& entry : read.entries) EXPECT_EQ(entry.hidden, entry.name == "nascosto.txt") << entry.name;
}

}   // namespace
