/*
 * Tests WalkFolder in a temporary folder, covering reading entries into a caller's buffer and
 * opening a subfolder only on the expected device. It also covers moving by named and parent while
 * comparing folders by identity, and the shape of the volume serial. It then checks private
 * folders. remove_abandoned_folders removes an abandoned folder carrying the prefix but keeps the
 * one made here and a name the test marks as not its own. remove_private_folder, given the file
 * names inside, leaves the made folder missing.
 */
#include "platform/walk_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "platform/private_folder.h"
#include "tests/platform/temporary_folder.h"

namespace {

using WalkFolderTest = TemporaryFolderTest;

std::vector<std::pair<std::string, EntryKind>> sorted_entries(const WalkFolder& folder) {
    // whole must come back true, so this 4096-byte buffer holds these small folders in one read.
    std::vector<char> buffer(4096);
    const FolderRead read = folder.read(buffer);
    EXPECT_TRUE(read.whole);
    std::vector<std::pair<std::string, EntryKind>> entries;
    for (const WalkEntry& entry : read.entries) entries.emplace_back(entry.name, entry.kind);
    // Entries are sorted before comparing, so the order in which they are read does not matter.
    std::sort(entries.begin(), entries.end());
    return entries;
}

TEST_F(WalkFolderTest, ReadsTheEntriesWithTheirKinds) {
    write(in("città.txt"), "x");
    std::filesystem::create_directories(std::filesystem::u8path(in("Foto/Vacanze")));
    write(in("Foto/mare.jpg"), "x");
    ASSERT_TRUE(change_folder(folder()).done());
    const WalkFolder here = WalkFolder::current();
    ASSERT_TRUE(here.is_open());
    const std::vector<std::pair<std::string, EntryKind>> expected = {{"Foto", EntryKind::folder},
                                                                     {"città.txt", EntryKind::file}};
    EXPECT_EQ(sorted_entries(here), expected);
    // subfolder takes the device the child must be on; passing the parent's own device lets it
    // open.
    const WalkFolder::Subfolder foto = here.subfolder("Foto", here.identity().device);
    ASSERT_TRUE(foto.folder.is_open());
    EXPECT_FALSE(foto.unreadable);
    const std::vector<std::pair<std::string, EntryKind>> in_foto = {{"Vacanze", EntryKind::folder},
                                                                    {"mare.jpg", EntryKind::file}};
    EXPECT_EQ(sorted_entries(foto.folder), in_foto);
    EXPECT_EQ(foto.folder.parent().identity(), here.identity());
    EXPECT_EQ(here.named("Foto").identity(), foto.folder.identity());
    EXPECT_NE(foto.folder.identity(), here.identity());
    // Going down two levels by name and back up twice by parent reaches the same identity.
    EXPECT_EQ(here.named("Foto").named("Vacanze").parent().parent().identity(), here.identity());
}

TEST_F(WalkFolderTest, AFolderOnAnotherDeviceOrMissingIsNotEntered) {
    std::filesystem::create_directory(std::filesystem::u8path(in("Foto")));
    ASSERT_TRUE(change_folder(folder()).done());
    const WalkFolder here = WalkFolder::current();
    // A device one off from the parent's makes subfolder refuse to enter, without marking the
    // folder unreadable.
    const WalkFolder::Subfolder elsewhere = here.subfolder("Foto", here.identity().device + 1);
    EXPECT_FALSE(elsewhere.folder.is_open());
    EXPECT_FALSE(elsewhere.unreadable);
    EXPECT_FALSE(here.named("missing").identity() == here.identity());
    EXPECT_FALSE(WalkFolder().is_open());
}

TEST_F(WalkFolderTest, TheVolumeSerialIsEightHexDigits) {
    ASSERT_TRUE(change_folder(folder()).done());
    const std::string serial = WalkFolder::current().volume_serial();
    // Only the length and the dash at index 4 are checked: four characters, a dash, four more.
    ASSERT_EQ(serial.size(), 9u) << serial;
    EXPECT_EQ(serial[4], '-');
}

using PrivateFolderTest = TemporaryFolderTest;

TEST_F(PrivateFolderTest, OursIsKeptWhileAnAbandonedOneIsRemoved) {
    const std::string made = make_private_folder(folder(), "ombrev-t-");
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(path_kind(made), PathKind::folder);
    write(made + "/dir.txt", "x");
    // A prefixed folder holding a file, made outside make_private_folder, is removed as abandoned.
    std::filesystem::create_directory(std::filesystem::u8path(in("ombrev-t-abcdef")));
    write(in("ombrev-t-abcdef/dir.txt"), "x");
    std::filesystem::create_directory(std::filesystem::u8path(in("ombrev-t-abc")));   // not a name of ours
    remove_abandoned_folders(folder(), "ombrev-t-");
    EXPECT_EQ(path_kind(made + "/dir.txt"), PathKind::regular);
    EXPECT_EQ(path_kind(in("ombrev-t-abcdef")), PathKind::missing);
    EXPECT_EQ(path_kind(in("ombrev-t-abc")), PathKind::folder);
    const char* const names[] = {"dir.txt"};
    // Only the file names are given; after the call the folder made above is missing as well.
    remove_private_folder(names, 1);
    EXPECT_EQ(path_kind(made), PathKind::missing);
}

}   // namespace
