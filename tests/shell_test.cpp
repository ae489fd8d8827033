/*
 * Tests the emulated shell and its private temporary folder, standing for drive C. The folder
 * holds the archive listing and other temporary files: the shell writes redirected output only
 * there, and the names "c:/…" and "C:\…" map into it. DriveCTest points TMPDIR at a private base
 * to check how a run creates its folder. Creation removes the unlocked folders of earlier runs and
 * refuses a parent that others could change. TextReader's line splitting is checked on mixed line
 * ends.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "shell/drive_c.h"
#include "shell/shell.h"
#include "tests/console_fixture.h"
#include "text/textfile.h"

using ShellTest = ConsoleTest;

namespace {

// Reads a file through the shell's mapping of drive C names. A failed read is reported as a test
// failure, and what was read is returned.
std::string drive_c_file(const Shell& shell, const std::string& name) {
    std::string content;
    EXPECT_TRUE(read_whole_file(shell.drive_c().path(name), content)) << name;
    return content;
}

}   // namespace

TEST_F(ShellTest, ArchiveListingHasTheTxtNamesSortedInCodePage850) {
    // The listing keeps .txt names only, hidden or other-extension names dropped, but includes a
    // folder named like an archive. It sorts without regard to case and writes names in CP850 with
    // CRLF ends.
    for (const char* name :
         {"b.txt", "A.TXT", "città.txt", "nota.doc", ".nascosto.txt", "c.txt.bak", "x; touch y.txt"}) {
        write_file(name, "");
    }
    std::filesystem::create_directory(folder + "/cartella.txt");
    shell.system("dir /b *.txt > c:/dir.txt");
    EXPECT_EQ(drive_c_file(shell, "c:/dir.txt"),
              "A.TXT\r\nb.txt\r\ncartella.txt\r\ncitt\x85.txt\r\nx; touch y.txt\r\n");
    // The name holding "; touch" is only listed and never run, so y.txt does not appear.
    EXPECT_FALSE(std::filesystem::exists(folder + "/y.txt"));
}

TEST_F(ShellTest, AnEmptyFolderGivesAnEmptyListing) {
    shell.system("dir /b *.txt > c:/dir.txt");
    EXPECT_EQ(drive_c_file(shell, "c:/dir.txt"), "");
}

TEST_F(ShellTest, AnUnknownCommandSaysSoAndLeavesAnEmptyOutputFile) {
    write_file("a.txt", "");
    shell.system("dir /b *.txt > c:/dir.txt");
    // An unknown command still truncates its redirect target and returns the CP850 error text.
    const ShellReply reply = shell.system("xcopy a b > c:/dir.txt");
    EXPECT_EQ(drive_c_file(shell, "c:/dir.txt"), "");
    EXPECT_EQ(reply.messages,
              "'xcopy' non \x8A riconosciuto come comando interno o esterno,\r\n"
              " un programma eseguibile o un file batch.\r\n");
}

TEST_F(ShellTest, TemporaryNamesLiveInThePrivateFolder) {
    EXPECT_EQ(shell.drive_c().path("c:/dir.txt"), shell.drive_c().folder() + "/dir.txt");
    EXPECT_EQ(shell.drive_c().path("C:\\temp.obv"), shell.drive_c().folder() + "/temp.obv");
    EXPECT_EQ(shell.drive_c().path("disco.txt"), "disco.txt");
    EXPECT_EQ(std::filesystem::status(shell.drive_c().folder()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    shell.system("dir /b *.txt > c:/dir.txt");
    const std::string kept = shell.drive_c().folder();
    drive_c_remove();
    EXPECT_FALSE(std::filesystem::exists(kept));
}

// A base folder of its own for the private folders, under which a test
// points TMPDIR; TMPDIR is put back afterwards.
class DriveCTest : public ::testing::Test {
protected:
    // mkdtemp gives each test a fresh base. The current TMPDIR is saved so that TearDown can
    // restore it, or unset it if there was none.
    void SetUp() override {
        char pattern[] = "/tmp/ombrev-drive-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        if (const char* tmpdir = std::getenv("TMPDIR")) saved_tmpdir = tmpdir;
    }
    void TearDown() override {
        if (saved_tmpdir) {
            setenv("TMPDIR", saved_tmpdir->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        std::filesystem::remove_all(base);
    }

    std::filesystem::path base;
    std::optional<std::string> saved_tmpdir;
};

// A run that starts removes what killed runs left (their folders hold no
// lock) and nothing else: not a live run's folder, not a look-alike name,
// not what a link of that name points to.
TEST_F(DriveCTest, KilledRunsFoldersGoLiveOnesStay) {
    namespace fs = std::filesystem;
    setenv("TMPDIR", base.c_str(), 1);
    for (const char* name : {"ombrev-c-killed", "ombrev-c-living", "ombrev-c-elsewhere", "target"}) {
        fs::create_directory(base / name);
        std::ofstream(base / name / "dir.txt") << "x";
    }
    fs::create_directory_symlink(base / "target", base / "ombrev-c-linked");
    // The live run's folder is marked by an exclusive flock held on the directory, which must keep
    // it from removal.
    const int living = open((base / "ombrev-c-living").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(living, LOCK_EX), 0);

    // Creating a new folder sweeps the base: only the unlocked ombrev-c- folder goes. A folder
    // with another name, a locked one, and the link with its target all stay.
    const Result<DriveC, std::string> made = drive_c_create();
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(fs::path(made.value().folder()).parent_path(), base);
    EXPECT_FALSE(fs::exists(base / "ombrev-c-killed"));
    EXPECT_TRUE(fs::exists(base / "ombrev-c-living" / "dir.txt"));
    EXPECT_TRUE(fs::exists(base / "ombrev-c-elsewhere" / "dir.txt"));
    EXPECT_TRUE(fs::is_symlink(base / "ombrev-c-linked"));
    EXPECT_TRUE(fs::exists(base / "target" / "dir.txt"));
    drive_c_remove();

    close(living);
}

TEST(TextReader, LineEndsAsTextModeReadsThem) {
    char pattern[] = "/tmp/ombrev-text-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/t.txt";
    std::ofstream(path, std::ios::binary) << "a\r\nb\nc\rd\r\r\n\x1A\xFF\r\ntail";
    // CRLF and LF end a line and a lone CR stays in it, so "\r\r\n" gives a line ending in one CR.
    // 0x1A is plain data, and the last line without an end reports ended as false.
    TextReader reader(path);
    std::vector<std::pair<std::string, bool>> lines;
    std::string line;
    bool ended = false;
    while (reader.next_line(line, ended)) lines.emplace_back(line, ended);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"a", true}, {"b", true}, {"c\rd\r", true}, {"\x1A\xFF", true}, {"tail", false}};
    EXPECT_EQ(lines, expected);
    std::filesystem::remove_all(pattern);
}

// Redirections and deletions reach only the program's own temporary files.
TEST_F(ShellTest, OnlyDriveCFilesAreWrittenOrDeleted) {
    // Redirects to a name outside drive C are refused and report written as false. del and a
    // rename out of the private folder leave the file untouched, while a c:/ target is written.
    write_file("victim", "kept");
    EXPECT_FALSE(shell.system("dir /b > victim").written);
    EXPECT_FALSE(shell.run("dir", {"/b"}, "victim").written);
    shell.system("del victim");
    shell.run("rename", {"c:/dir.txt", "../victim"});
    EXPECT_EQ(content_of("victim"), "kept");
    EXPECT_TRUE(shell.run("dir", {"*.txt", "/b"}, "c:/dir.txt").written);
    EXPECT_EQ(commands.back(), "dir *.txt /b > c:/dir.txt");
}

namespace {

// A temporary folder in which another user could move the private folder
// aside and put a link in its place is refused, with the reason; the folder
// of a run is made only where no one else can touch it.
TEST_F(DriveCTest, ATemporaryFolderOthersCanChangeIsRefused) {
    namespace fs = std::filesystem;
    // A parent writable by others without the sticky bit is refused, as is one writable by the
    // group, one owned by another user, or one whose own parent is world-writable. Sticky 01777
    // and 0700 are accepted.
    const struct {
        const char* path;   // under the base
        mode_t mode;
        bool others_own;
        bool taken;
    } cases[] = {
        {"open", 0777, false, false},   {"sticky", 01777, false, true},
        {"private", 0700, false, true}, {"group", 0770, false, false},
        {"theirs", 0755, true, false},  {"open-above/below", 0700, false, false},   // "open-above" is 0777
    };
    fs::create_directory(base / "open-above");
    chmod((base / "open-above").c_str(), 0777);
    for (const auto& c : cases) {
        const fs::path folder = base / c.path;
        fs::create_directory(folder);
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        // geteuid() + 1 makes the folder belong to a different user.
        const uid_t owner = c.others_own ? geteuid() + 1 : geteuid();
        ASSERT_EQ(chown(folder.c_str(), owner, owner), 0);
        setenv("TMPDIR", folder.c_str(), 1);
        const Result<DriveC, std::string> made = drive_c_create();
        EXPECT_EQ(made.ok(), c.taken) << c.path;
        if (made.ok()) {
            EXPECT_EQ(fs::path(made.value().folder()).parent_path(), folder) << c.path;
            drive_c_remove();
        } else {
            EXPECT_NE(made.why().find("can be changed by other users"), std::string::npos) << made.why();
        }
        // Accepted or refused, the base folder is left empty: a run's folder is removed, and a
        // refusal creates nothing.
        EXPECT_TRUE(fs::is_empty(folder)) << c.path;
    }
}

}   // namespace
