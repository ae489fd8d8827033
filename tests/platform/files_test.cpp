/*
 * Exercises the file layer in a temporary folder whose names carry non-ASCII letters. It covers
 * reading in pieces and from an offset, stamps that tell a file from its replacement, renaming
 * over an existing file, and making and removing folders. LockedFile temporaries are left alone by
 * remove_if_abandoned while held and removed once closed. One test follows the full order for
 * replacing an archive: earlier_file, create, write, finish, rename_replacing, close. last_byte is
 * checked as a backward search over a byte count.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/bytes.h"
#include "platform/locked_file.h"
#include "tests/platform/temporary_folder.h"

namespace {

using FilesTest = TemporaryFolderTest;

std::string read_all(ReadableFile& file) {
    std::string text;
    char block[7];   // small, so that a file takes several reads
    // The loop stops when read_some returns zero or less, so both the end of the file and an error
    // end the text. For the twenty-byte file the reads give 7, 7, 6, then 0.
    for (long got; (got = file.read_some(block, sizeof block)) > 0;) text.append(block, static_cast<size_t>(got));
    return text;
}

TEST_F(FilesTest, ReadsAFileWholeAndFromAnOffset) {
    write(in("città.txt"), "0123456789abcdefghij");
    // Passing true asks for a regular file only, which is why a folder fails to open further down.
    ReadableFile file(in("città.txt"), true);
    ASSERT_TRUE(file.is_open());
    EXPECT_EQ(file.stamp().size, 20);
    EXPECT_EQ(read_all(file), "0123456789abcdefghij");
    // After the whole read, seeking to 15 restarts from that byte, so only the last five bytes,
    // "fghij", are left.
    ASSERT_TRUE(file.seek(15));
    EXPECT_EQ(read_all(file), "fghij");
}

TEST_F(FilesTest, OnlyRegularFilesWhenAsked) {
    std::filesystem::create_directory(std::filesystem::u8path(in("cartella")));
    EXPECT_FALSE(ReadableFile(in("cartella"), true).is_open());
    EXPECT_FALSE(ReadableFile(in("missing.txt"), false).is_open());
    EXPECT_FALSE(ReadableFile(in("missing.txt"), true).is_open());
}

TEST_F(FilesTest, TheStampTellsAReplacedOrChangedFile) {
    write(in("a.txt"), "uno");
    const std::optional<FileStamp> first = file_stamp(in("a.txt"));
    ASSERT_TRUE(first);
    EXPECT_EQ(file_stamp(in("a.txt")), first);
    EXPECT_EQ(ReadableFile(in("a.txt"), true).stamp(), *first);
    write(in("b.txt"), "due");
    // "due" is as long as "uno", so the stamp must tell the two files apart by more than their
    // size.
    ASSERT_TRUE(rename_replacing(in("b.txt"), in("a.txt")).done());   // same size, another file
    const std::optional<FileStamp> replaced = file_stamp(in("a.txt"));
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced, first);
    // Rewriting the file in place with another length changes the stamp again.
    write(in("a.txt"), "quattro");
    EXPECT_NE(file_stamp(in("a.txt")), replaced);
    EXPECT_FALSE(file_stamp(in("missing.txt")));
}

TEST_F(FilesTest, RenamingReplacesAnExistingFile) {
    write(in("nuovo.txt"), "nuovo");
    write(in("vecchio.txt"), "vecchio");
    ASSERT_TRUE(rename_replacing(in("nuovo.txt"), in("vecchio.txt")).done());
    ReadableFile file(in("vecchio.txt"), true);
    EXPECT_EQ(read_all(file), "nuovo");
    EXPECT_EQ(path_kind(in("nuovo.txt")), PathKind::missing);
    // nuovo.txt is already gone, so a second rename fails rather than creating altro.txt.
    EXPECT_FALSE(rename_replacing(in("nuovo.txt"), in("altro.txt")).done());
}

TEST_F(FilesTest, MakesAndRemovesFolders) {
    EXPECT_EQ(make_folder(in("però")).outcome, FolderMade::made);
    EXPECT_EQ(make_folder(in("però")).outcome, FolderMade::exists);
    // make_folder makes one level only: a missing parent gives failed, together with a reason.
    const MadeFolder failed = make_folder(in("missing/inner"));
    EXPECT_EQ(failed.outcome, FolderMade::failed);
    EXPECT_FALSE(failed.why.empty());
    EXPECT_TRUE(remove_folder(in("però")).done());
    EXPECT_EQ(path_kind(in("però")), PathKind::missing);
    EXPECT_FALSE(remove_folder(in("però")).done());
}

TEST_F(FilesTest, ALockedFileIsLeftAloneAndAnAbandonedOneRemoved) {
    LockedFile held;
    // While held keeps the file open, a second LockedFile on the same name gets taken and
    // remove_if_abandoned keeps the file; only after close is it removed.
    ASSERT_EQ(held.create(in(".a.txt.1.0.tmp")), LockedFile::Created::created);
    EXPECT_EQ(LockedFile().create(in(".a.txt.1.0.tmp")), LockedFile::Created::taken);
    ASSERT_TRUE(held.write("abc", 3));
    remove_if_abandoned(in(".a.txt.1.0.tmp"));
    EXPECT_EQ(path_kind(in(".a.txt.1.0.tmp")), PathKind::regular);
    held.close();
    remove_if_abandoned(in(".a.txt.1.0.tmp"));
    EXPECT_EQ(path_kind(in(".a.txt.1.0.tmp")), PathKind::missing);
    EXPECT_EQ(LockedFile().create(in("missing/x.tmp")), LockedFile::Created::failed);
}

TEST_F(FilesTest, AFinishedFileTakesTheArchivesPlace) {
    write(in("a.txt"), "vecchio");
    // earlier_file is taken from the archive before the temporary is written, and the result is
    // later handed to finish.
    const EarlierFile earlier = earlier_file(in("a.txt"));
    EXPECT_TRUE(earlier.exists);
    ASSERT_TRUE(earlier.replaceable);
    LockedFile file;
    ASSERT_EQ(file.create(in(".a.tmp")), LockedFile::Created::created);
    ASSERT_TRUE(file.write("nuovo", 5));
    // finish must succeed before rename_replacing moves the temporary over a.txt; close comes
    // after, and only a.txt remains in the folder.
    ASSERT_TRUE(file.finish(earlier));
    ASSERT_TRUE(rename_replacing(in(".a.tmp"), in("a.txt")).done());
    file.close();
    ReadableFile archive(in("a.txt"), true);
    EXPECT_EQ(read_all(archive), "nuovo");
    EXPECT_EQ(names_in_folder(folder()), std::vector<std::string>{"a.txt"});
}

TEST_F(FilesTest, WhatMayBeReplaced) {
    std::filesystem::create_directory(std::filesystem::u8path(in("cartella")));
    // A missing target counts as replaceable, while a folder or a file with every write permission
    // removed does not.
    const EarlierFile nothing = earlier_file(in("nuovo.txt"));
    EXPECT_FALSE(nothing.exists);
    EXPECT_TRUE(nothing.replaceable);
    EXPECT_FALSE(earlier_file(in("cartella")).replaceable);
    write(in("sola lettura.txt"), "x");
    std::filesystem::permissions(std::filesystem::u8path(in("sola lettura.txt")),
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_FALSE(earlier_file(in("sola lettura.txt")).replaceable);
}

TEST(BytesTest, FindsTheLastByte) {
    const std::string text = "a\nbc\nd";
    // last_byte searches backwards over the first n bytes. With n=6 the last newline is at offset
    // 4, with n=4 it is at offset 1, and n=1 or n=0 finds nothing.
    EXPECT_EQ(last_byte(text.data(), '\n', text.size()), text.data() + 4);
    EXPECT_EQ(last_byte(text.data(), '\n', 4), text.data() + 1);
    EXPECT_EQ(last_byte(text.data(), '\n', 1), nullptr);
    EXPECT_EQ(last_byte(text.data(), 'a', 0), nullptr);
}

}   // namespace
