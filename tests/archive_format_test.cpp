/*
 * Tests archive_from_capture, which makes an archive in a given folder from a capture file by
 * dropping the capture's two heading lines, and the ArchiveWriter it builds on. Each test writes
 * files into the fixture's folder, runs the conversion, and checks three things: the result
 * through failure_of, the archive's bytes, and the names left in the folder. The failure cases
 * check that an earlier archive of the same name is kept as it was and that no other file is left.
 * A writer still open is checked to leave a temporary file that pending_archive_remove can take
 * away.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/archive_format.h"
#include "engine/archive_writer.h"
#include "tests/console_fixture.h"
#include "tests/failure_of.h"
#include "text/textfile.h"

namespace fs = std::filesystem;

namespace {

using ArchiveFormatTest = ConsoleTest;

// Second case: a capture of only the two heading lines gives an empty archive, not a failure.
// Third case: a bare LF ends a heading line just as CR LF does, and the bytes after the second
// one, including a tail with no line end, are copied byte for byte. Fourth case: empty heading
// lines still count as lines.
TEST_F(ArchiveFormatTest, TheArchiveIsEverythingAfterTheSecondLineEnd) {
    struct Case {
        std::string capture;
        std::string archive;
    };
    const Case cases[] = {
        {"H1\r\nH2\r\nR\r\nE1\r\nE2\r\n", "R\r\nE1\r\nE2\r\n"},
        {"H1\r\nH2\r\n", ""},
        {"H1\nH2\nR\xFF\x1A\r\n\xFF|   tail without end", "R\xFF\x1A\r\n\xFF|   tail without end"},
        {"\r\n\r\n.\r\n", ".\r\n"},
    };
    for (const Case& c : cases) {
        write_file("capture.obv", c.capture);
        EXPECT_EQ(failure_of(archive_from_capture(folder + "/capture.obv", folder, "disco.txt")), std::nullopt);
        EXPECT_EQ(content_of("disco.txt"), c.archive);
    }
    EXPECT_EQ(names_here(), (std::vector<std::string>{"capture.obv", "disco.txt"}));
}

TEST_F(ArchiveFormatTest, ALargeCaptureIsCopiedWhole) {
    std::string body;
    // Lines are added until the body reaches 3,000,000 bytes; the first, for i = 0, is "|   |
    // file_0.dat\r\n", 20 bytes.
    for (int i = 0; body.size() < 3'000'000; ++i) body += "|   |   file_" + std::to_string(i) + ".dat\r\n";
    write_file("capture.obv", "H1\r\nH2\r\n" + body);
    EXPECT_EQ(failure_of(archive_from_capture(folder + "/capture.obv", folder, "big.txt")), std::nullopt);
    EXPECT_EQ(content_of("big.txt"), body);
}

// Every failure leaves the earlier archive of that name as it was, and no
// file behind.
TEST_F(ArchiveFormatTest, FailuresLeaveTheEarlierArchiveUntouched) {
    struct Case {
        const char* capture;   // null: no capture file at all
        const char* name;
        std::optional<ArchiveFailure> result;
    };
    // A missing capture and an empty archive name fail first. Empty text, or text with no line
    // end, has no first line. One line end, or a second line with no end, has no second line.
    const Case cases[] = {
        {nullptr, "disco.txt", ArchiveFailure::no_capture},
        {"H1\r\nH2\r\nR\r\n", "", ArchiveFailure::no_archive},
        {"", "disco.txt", ArchiveFailure::no_first_line},
        {"H1 without end", "disco.txt", ArchiveFailure::no_first_line},
        {"H1\r\n", "disco.txt", ArchiveFailure::no_second_line},
        {"H1\r\nH2", "disco.txt", ArchiveFailure::no_second_line},
    };
    write_file("disco.txt", "old archive\r\n");
    for (const Case& c : cases) {
        // The capture is removed before and after each case, so the check of names must find the
        // old archive alone, whatever the case wrote or failed to write.
        fs::remove(folder + "/capture.obv");
        if (c.capture) write_file("capture.obv", c.capture);
        EXPECT_EQ(failure_of(archive_from_capture(folder + "/capture.obv", folder, c.name)), c.result);
        EXPECT_EQ(content_of("disco.txt"), "old archive\r\n");
        fs::remove(folder + "/capture.obv");
        EXPECT_EQ(names_here(), std::vector<std::string>{"disco.txt"});
    }
}

// A catalogue folder that could not be told (it had gone) is no licence to
// write elsewhere.
TEST_F(ArchiveFormatTest, NoFolderNoArchive) {
    write_file("capture.obv", "H1\r\nH2\r\n.\r\n");
    // An empty folder must fail as no_archive and must not be read as the root; the root is then
    // checked to hold no such file.
    EXPECT_EQ(failure_of(archive_from_capture(folder + "/capture.obv", "", "ombrev-test-nowhere.txt")),
              ArchiveFailure::no_archive);
    EXPECT_FALSE(fs::exists("/ombrev-test-nowhere.txt"));
}

TEST_F(ArchiveFormatTest, AFolderInTheArchivesPlaceIsNotReplaced) {
    // A folder with a file inside stands where the archive would go; the conversion must fail and
    // leave the folder and its file whole.
    fs::create_directory(folder + "/disco.txt");
    write_file("disco.txt/inside", "kept");
    write_file("capture.obv", "H1\r\nH2\r\n.\r\n");
    EXPECT_EQ(failure_of(archive_from_capture(folder + "/capture.obv", folder, "disco.txt")),
              ArchiveFailure::no_archive);
    EXPECT_EQ(content_of("disco.txt/inside"), "kept");
    EXPECT_EQ(names_here(), (std::vector<std::string>{"capture.obv", "disco.txt"}));
}

// What the program does when a signal ends it in the middle of writing.
TEST_F(ArchiveFormatTest, ThePendingArchiveCanBeRemovedFromASignalHandler) {
    write_file("disco.txt", "old archive\r\n");
    ArchiveWriter writer(folder, "disco.txt");
    ASSERT_TRUE(writer.is_open());
    ASSERT_TRUE(writer.write("half", 4));
    // While the writer is open, the old archive stays and one temporary file lies beside it.
    EXPECT_EQ(names_here().size(), 2u);   // the archive and its hidden temporary file
    pending_archive_remove();
    EXPECT_EQ(names_here(), std::vector<std::string>{"disco.txt"});
    // Once its temporary file is gone, commit reports failure and the old archive keeps its
    // content.
    EXPECT_FALSE(writer.commit());
    EXPECT_EQ(content_of("disco.txt"), "old archive\r\n");
}

}   // namespace
