#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shell/drive_c.h"
#include "shell/shell.h"
#include "tests/console_fixture.h"
#include "text/textfile.h"

using ShellTest = ConsoleTest;

namespace {

std::string drive_c_file(const std::string& name) {
    std::string content;
    EXPECT_TRUE(read_whole_file(drive_c_path(name), content)) << name;
    return content;
}

}   // namespace

TEST_F(ShellTest, ArchiveListingHasTheTxtNamesSortedInCodePage850) {
    for (const char* name :
         {"b.txt", "A.TXT", "città.txt", "nota.doc", ".nascosto.txt", "c.txt.bak", "x; touch y.txt"}) {
        write_file(name, "");
    }
    std::filesystem::create_directory(folder + "/cartella.txt");
    shell_system("dir /b *.txt > c:/dir.txt");
    EXPECT_EQ(drive_c_file("c:/dir.txt"), "A.TXT\r\nb.txt\r\ncartella.txt\r\ncitt\x85.txt\r\nx; touch y.txt\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder + "/y.txt"));
}

TEST_F(ShellTest, AnEmptyFolderGivesAnEmptyListing) {
    shell_system("dir /b *.txt > c:/dir.txt");
    EXPECT_EQ(drive_c_file("c:/dir.txt"), "");
}

TEST_F(ShellTest, AnUnknownCommandSaysSoAndLeavesAnEmptyOutputFile) {
    write_file("a.txt", "");
    shell_system("dir /b *.txt > c:/dir.txt");
    const ShellReply reply = shell_system("xcopy a b > c:/dir.txt");
    EXPECT_EQ(drive_c_file("c:/dir.txt"), "");
    EXPECT_EQ(reply.messages,
              "'xcopy' non \x8A riconosciuto come comando interno o esterno,\r\n"
              " un programma eseguibile o un file batch.\r\n");
}

TEST_F(ShellTest, TemporaryNamesLiveInThePrivateFolder) {
    EXPECT_EQ(drive_c_path("c:/dir.txt"), drive_c_folder() + "/dir.txt");
    EXPECT_EQ(drive_c_path("C:\\temp.obv"), drive_c_folder() + "/temp.obv");
    EXPECT_EQ(drive_c_path("disco.txt"), "disco.txt");
    EXPECT_EQ(std::filesystem::status(drive_c_folder()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    shell_system("dir /b *.txt > c:/dir.txt");
    const std::string kept = drive_c_folder();
    drive_c_remove();
    EXPECT_FALSE(std::filesystem::exists(kept));
}

// A run that starts removes what killed runs left (their folders hold no
// lock) and nothing else: not a live run's folder, not a look-alike name,
// not what a link of that name points to.
TEST(DriveC, KilledRunsFoldersGoLiveOnesStay) {
    namespace fs = std::filesystem;
    char base_pattern[] = "/tmp/ombrev-drive-XXXXXX";
    ASSERT_NE(mkdtemp(base_pattern), nullptr);
    const fs::path base = base_pattern;
    const std::string saved_tmpdir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", base.c_str(), 1);
    for (const char* name : {"ombrev-c-killed", "ombrev-c-living", "ombrev-c-elsewhere", "target"}) {
        fs::create_directory(base / name);
        std::ofstream(base / name / "dir.txt") << "x";
    }
    fs::create_directory_symlink(base / "target", base / "ombrev-c-linked");
    const int living = open((base / "ombrev-c-living").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(living, LOCK_EX), 0);

    ASSERT_TRUE(drive_c_create());
    EXPECT_EQ(fs::path(drive_c_folder()).parent_path(), base);
    EXPECT_FALSE(fs::exists(base / "ombrev-c-killed"));
    EXPECT_TRUE(fs::exists(base / "ombrev-c-living" / "dir.txt"));
    EXPECT_TRUE(fs::exists(base / "ombrev-c-elsewhere" / "dir.txt"));
    EXPECT_TRUE(fs::is_symlink(base / "ombrev-c-linked"));
    EXPECT_TRUE(fs::exists(base / "target" / "dir.txt"));
    drive_c_remove();

    close(living);
    if (saved_tmpdir.empty()) {
        unsetenv("TMPDIR");
    } else {
        setenv("TMPDIR", saved_tmpdir.c_str(), 1);
    }
    fs::remove_all(base);
}

TEST(TextReader, LineEndsAsTextModeReadsThem) {
    char pattern[] = "/tmp/ombrev-text-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/t.txt";
    std::ofstream(path, std::ios::binary) << "a\r\nb\nc\rd\r\r\n\x1A\xFF\r\ntail";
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
    write_file("victim", "kept");
    EXPECT_FALSE(shell_system("dir /b > victim").written);
    EXPECT_FALSE(shell_run("dir", {"/b"}, "victim").written);
    shell_system("del victim");
    shell_run("rename", {"c:/dir.txt", "../victim"});
    EXPECT_EQ(content_of("victim"), "kept");
    EXPECT_TRUE(shell_run("dir", {"*.txt", "/b"}, "c:/dir.txt").written);
    EXPECT_EQ(commands.back(), "dir *.txt /b > c:/dir.txt");
}
