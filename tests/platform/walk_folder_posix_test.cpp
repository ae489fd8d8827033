/*
 * Checks that reading the current folder on POSIX marks dot names as hidden and tells a symbolic
 * link to a folder from a real folder. A link to a file reads as a plain file, and named refuses
 * to open a folder through the link.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/folders.h"
#include "platform/walk_folder.h"
#include "tests/platform/temporary_folder.h"

namespace {

using PosixWalkFolderTest = TemporaryFolderTest;

// A leading dot hides a name; a link to a folder is told from a folder.
TEST_F(PosixWalkFolderTest, DotNamesAreHiddenAndLinksToFoldersAreLinks) {
    write(in(".profilo"), "x");
    write(in("visibile"), "x");
    std::filesystem::create_directory(in("Foto"));
    std::filesystem::create_directory_symlink(in("Foto"), in("collegamento"));
    std::filesystem::create_symlink(in("visibile"), in("al file"));
    ASSERT_TRUE(change_folder(folder()).done());
    std::vector<char> buffer(4096);
    const FolderRead read = WalkFolder::current().read(buffer);
    // Five entries are expected: two files, the folder and the two links, with "." and ".." not
    // listed.
    ASSERT_EQ(read.entries.size(), 5u);
    for (const WalkEntry& entry : read.entries) {
        EXPECT_EQ(entry.hidden, entry.name == ".profilo") << entry.name;
        const EntryKind expected = entry.name == "Foto"           ? EntryKind::folder
                                   : entry.name == "collegamento" ? EntryKind::folder_link
                                                                  : EntryKind::file;
        EXPECT_EQ(entry.kind, expected) << entry.name;
    }
    // named does not go through the link, so the result stays closed.
    EXPECT_FALSE(WalkFolder::current().named("collegamento").is_open());
}

}   // namespace
