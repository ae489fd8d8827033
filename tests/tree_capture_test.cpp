/*
 * Tests the folder listing that the shell's "tree /f /a" writes, as the archive creation captures
 * it into c:/temp.obv, by comparing it line by line with the expected CRLF text. The fixture fills
 * the test's folder, runs the command through the shell, and reads the file back through drive C's
 * path mapping, with or without the two heading lines. The cases cover sort order, code page 850
 * names, hidden entries, links, unreadable folders, mount boundaries, hostile names and the
 * accepted switches. Some cases run the capture in a forked child, under another identity or
 * tighter limits, and read its result from a pipe or from the file the child wrote.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "shell/drive_c.h"
#include "shell/shell.h"
#include "shell/tree_capture.h"
#include "tests/console_fixture.h"
#include "tests/small_disk.h"
#include "text/progress_sink.h"
#include "text/textfile.h"

namespace fs = std::filesystem;

namespace {

// Builds on ConsoleTest, which supplies `folder` and `shell`; the helpers below fill that folder
// and read back what tree writes.
class TreeCaptureTest : public ConsoleTest {
protected:
    // Files and folders under the test's folder; a name ending in '/' is a folder.
    void make(std::initializer_list<std::string> paths) {
        // A file's parent folders are made first, and each file gets the content "x", so no file
        // is empty.
        for (const std::string& path : paths) {
            if (path.back() == '/') {
                fs::create_directories(folder + "/" + path);
            } else {
                fs::create_directories(fs::path(folder + "/" + path).parent_path());
                std::ofstream(folder + "/" + path) << "x";
            }
        }
    }

    // The capture of the current folder, as the archive creation runs it.
    std::string capture() {
        // EXPECT rather than ASSERT, so a failed run still goes on and returns whatever was read.
        EXPECT_TRUE(shell.system("tree /f /a > c:/temp.obv").written);
        std::string content;
        EXPECT_TRUE(read_whole_file(shell.drive_c().path("c:/temp.obv"), content));
        return content;
    }

    // The capture without its two heading lines.
    std::string listing() {
        const std::string content = capture();
        // Cuts after the second '\n': for "H1\r\nH2\r\n.\r\n..." the result starts at ".".
        return content.substr(content.find('\n', content.find('\n') + 1) + 1);
    }
};

// Every line, the last one included, ends in CRLF, so an "" entry adds a bare line end: {"a", ""}
// gives "a\r\n\r\n".
std::string crlf(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

TEST_F(TreeCaptureTest, ListsFilesThenSpacerThenSubfoldersWithTheHeading) {
    make({"a.txt", "Musica/x.mp3", "Foto/"});
    const std::string content = capture();
    // The volume part is optional, and the serial number is two groups of four hex digits;
    // match_continuous anchors the match at the start of the capture.
    const std::regex heading(
        "Elenco del percorso delle cartelle( per il volume [^\r\n]+)?\r\n"
        "Numero di serie del volume: [0-9A-F]{4}-[0-9A-F]{4}\r\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(content, match, heading, std::regex_constants::match_continuous)) << content;
    // Files carry "|   " while subfolders follow, and a spacer line closes them; every subfolder
    // but the last opens with "+---", the last with "\\---". Files under the last one get eight
    // spaces, since no sibling branch runs beside them.
    EXPECT_EQ(content.substr(static_cast<size_t>(match.length())),
              crlf({".", "|   a.txt", "|   ", "+---Foto", "\\---Musica", "        x.mp3", "        "}));
}

TEST_F(TreeCaptureTest, DeepTreeCarriesEachLevelsBranchesInItsPrefix) {
    make({"z.txt", "A/a1.txt", "A/B/b1.txt", "A/B/C/D/d1.txt", "A/B/C/D/d2.txt", "A/B2/", "E/e.txt"});
    // Each level adds "|   " if its folder has later siblings, "    " if not. d1.txt lies under A
    // (E follows), B (B2 follows), C (last) and D (last), and D has no subfolders, so its prefix
    // is "|   |   " plus three blocks of four spaces. C has no files, so it gets no spacer.
    EXPECT_EQ(listing(), crlf({
                             ".",
                             "|   z.txt",
                             "|   ",
                             "+---A",
                             "|   |   a1.txt",
                             "|   |   ",
                             "|   +---B",
                             "|   |   |   b1.txt",
                             "|   |   |   ",
                             "|   |   \\---C",
                             "|   |       \\---D",
                             "|   |               d1.txt",
                             "|   |               d2.txt",
                             "|   |               ",
                             "|   \\---B2",
                             "\\---E",
                             "        e.txt",
                             "        ",
                         }));
}

TEST_F(TreeCaptureTest, RootWithoutSubfoldersEndsWithTheNoSubfolderLine) {
    make({"b.txt", "A.txt"});
    // Without subfolders, files and spacer take four spaces, and the listing ends with the notice
    // line, its trailing space, and an empty line. A.txt sorts before b.txt because case is
    // ignored.
    EXPECT_EQ(listing(), crlf({".", "    A.txt", "    b.txt", "    ", "Nessuna sottocartella esistente ", ""}));
}

// With no files there is no spacer line either.
TEST_F(TreeCaptureTest, EmptyFolder) { EXPECT_EQ(listing(), crlf({".", "Nessuna sottocartella esistente ", ""})); }

// Letters a to z sort as capitals, so '_' (after 'Z') follows them; names
// go to code page 850, with '?' (before the letters) for what it lacks and
// for line breaks.
TEST_F(TreeCaptureTest, OrderAndCodePage850Names) {
    make({"_z.txt", "b.txt", "B_.txt", "città.txt", "日本.txt", "a\nb.txt", "Perù/"});
    EXPECT_EQ(listing(), crlf({
                             ".",
                             "|   ??.txt",
                             "|   a?b.txt",
                             "|   b.txt",
                             "|   B_.txt",
                             "|   citt\x85.txt",
                             "|   _z.txt",
                             "|   ",
                             "\\---Per\x97",
                         }));
}

TEST_F(TreeCaptureTest, HiddenEntriesAreLeftOutAndDottedFoldersAreFolders) {
    // A leading dot hides a file or a whole folder (.git and its config), while v1.0, dotted in
    // the middle, is still a folder.
    make({".hidden.txt", ".git/config", "v1.0/notes.txt", "x.txt"});
    EXPECT_EQ(listing(), crlf({".", "|   x.txt", "|   ", "\\---v1.0", "        notes.txt", "        "}));
}

TEST_F(TreeCaptureTest, LinksToFoldersAreListedButNotEntered) {
    make({"A/f.txt"});
    fs::create_directory_symlink("..", folder + "/A/back");   // a loop
    fs::create_directory_symlink(folder + "/A", folder + "/toA");
    fs::create_symlink("A/f.txt", folder + "/file-link.txt");
    fs::create_symlink("nowhere", folder + "/dangling");
    // back and toA appear as folders with nothing under them, so the loop through ".." is never
    // followed. The file link and the dangling link are listed as files.
    EXPECT_EQ(listing(), crlf({
                             ".",
                             "|   dangling",
                             "|   file-link.txt",
                             "|   ",
                             "+---A",
                             "|   |   f.txt",
                             "|   |   ",
                             "|   \\---back",
                             "\\---toA",
                         }));
}

// Runs the capture in a child that cannot pass the folders' permissions:
// as root, the child takes the identity of "nobody" first.
std::string capture_without_privileges() {
    int channel[2];
    // The child writes the capture into the pipe and the parent reads it up to end of file.
    if (pipe(channel) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // The group is set before the user, because once the user id is dropped the group can no
        // longer be changed. Exit code 2 makes the parent's status check fail.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        std::ostringstream out;
        ProgressSink quiet;
        tree_capture(out, "", quiet);
        const std::string text = out.str();
        // The child succeeds only if the whole text went out in a single write.
        const bool written = write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        // _exit leaves the forked copy without running the test framework's exit handlers or
        // destructors a second time.
        _exit(written ? 0 : 3);
    }
    // The parent closes its write end, or read would never see end of file.
    close(channel[1]);
    std::string text;
    char block[4096];
    ssize_t got;
    while ((got = read(channel[0], block, sizeof block)) > 0) text.append(block, static_cast<size_t>(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return text.substr(text.find('\n', text.find('\n') + 1) + 1);
}

TEST_F(TreeCaptureTest, UnreadableFolderIsListedWithNothingUnderIt) {
    make({"Locked/secret.txt", "Open/a.txt"});
    // Mode 0755 lets "nobody" read the test folder and Open, while mode 0 on Locked keeps its
    // content unlistable; Locked is still listed, with no lines under it.
    chmod(folder.c_str(), 0755);
    chmod((folder + "/Open").c_str(), 0755);
    chmod((folder + "/Locked").c_str(), 0);
    EXPECT_EQ(capture_without_privileges(), crlf({".", "+---Locked", "\\---Open", "        a.txt", "        "}));
}

// /dev/shm is usually a file system of its own inside /dev.
TEST_F(TreeCaptureTest, FoldersOfAnotherFileSystemAreNotEntered) {
    struct stat dev, shm;
    // Equal device numbers mean /dev/shm is not a mount of its own, so there is nothing to test.
    if (stat("/dev", &dev) != 0 || stat("/dev/shm", &shm) != 0 || dev.st_dev == shm.st_dev) {
        GTEST_SKIP() << "no mount point inside /dev";
    }
    // The process id keeps concurrent runs from sharing a marker.
    const std::string marker = "/dev/shm/ombrev-marker-" + std::to_string(getpid());
    std::ofstream(marker) << "x";
    // The capture lists the current folder, so the test moves into /dev and then back.
    ASSERT_EQ(chdir("/dev"), 0);
    const std::string content = capture();
    ASSERT_EQ(chdir(folder.c_str()), 0);
    unlink(marker.c_str());
    // shm is listed as a folder, while the marker inside it never appears, so the capture did not
    // enter it.
    EXPECT_NE(content.find("---shm\r\n"), std::string::npos);
    EXPECT_EQ(content.find("ombrev-marker"), std::string::npos);
}

// A chain of `depth` folders "d" under `top`, with one file at the bottom;
// made and removed through descriptors, as its paths exceed PATH_MAX.
void make_chain(const std::string& top, int depth, const char* bottom_file) {
    // Each level is opened relative to the one before it, and the parent is closed at once, so at
    // most two descriptors are open and no full path is ever built. A failed open ends the loop,
    // and the ASSERT then reports it.
    int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < depth && fd >= 0; ++i) {
        mkdirat(fd, "d", 0755);
        const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    ASSERT_GE(fd, 0);
    close(openat(fd, bottom_file, O_WRONLY | O_CREAT, 0644));
    close(fd);
}

// Lifts each level's subfolder into its place, one level at a time.
void remove_chain(const std::string& top, const char* bottom_file) {
    const int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
    // Each round renames d/d to "lifted", removes the now-empty d and renames "lifted" back to d,
    // shortening the chain by one. From top/d/d/d/file, two rounds leave top/d/file; then d/d is
    // missing and the loop stops.
    while (renameat(fd, "d/d", fd, "lifted") == 0) {
        unlinkat(fd, "d", AT_REMOVEDIR);
        renameat(fd, "lifted", fd, "d");
    }
    unlinkat(fd, (std::string("d/") + bottom_file).c_str(), 0);
    unlinkat(fd, "d", AT_REMOVEDIR);
    close(fd);
}

// 3000 levels, under a stack of 1 MiB and 64 descriptors at most (no way
// to raise them): every level and the file at the bottom are listed.
TEST_F(TreeCaptureTest, ATreeDeeperThanTheDescriptorsAndPathLimitIsCapturedWhole) {
    constexpr int DEPTH = 3000;
    make({"deep/"});
    // 64 << 20 is 64 MiB. Whether the mount succeeds is not checked, so the chain goes on the
    // plain folder when no tmpfs can be had.
    const SmallDisk quick(folder + "/deep", 64 << 20);   // where it can be had
    make_chain(folder + "/deep", DEPTH, "fondo.txt");
    const pid_t child = fork();
    if (child == 0) {
        const struct rlimit stack = {1 << 20, 1 << 20};
        const struct rlimit files = {64, 64};
        const bool limited = setrlimit(RLIMIT_STACK, &stack) == 0 && setrlimit(RLIMIT_NOFILE, &files) == 0;
        // The && stops at the first failure, so the capture runs only under both limits and inside
        // deep. The file it writes stays for the parent to read.
        const bool captured = limited && chdir("deep") == 0 && shell.system("tree /f /a > c:/temp.obv").written;
        _exit(captured ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string content;
    ASSERT_TRUE(read_whole_file(shell.drive_c().path("c:/temp.obv"), content));
    content = content.substr(content.find('\n', content.find('\n') + 1) + 1);
    std::string expected = ".\r\n";
    // Each d is the only, and so the last, subfolder of its level, so level L shows 4 * L spaces
    // and "\\---d". With a depth of 1 the file would get 4 * 1 + 4 = 8 spaces.
    for (int level = 0; level < DEPTH; ++level) expected += std::string(4 * level, ' ') + "\\---d\r\n";
    expected += std::string(4 * DEPTH + 4, ' ') + "fondo.txt\r\n" + std::string(4 * DEPTH + 4, ' ') + "\r\n";
    // The text runs to about 18 million characters (the indents alone add up to 4 * 3000 * 2999 /
    // 2), so sizes are compared first and a plain true or false is used for the rest, to keep a
    // failure message short.
    EXPECT_EQ(content.size(), expected.size());
    EXPECT_TRUE(content == expected) << "the capture differs from the chain's listing";
    remove_chain(folder + "/deep", "fondo.txt");
}

// Hostile names: quotes, a redirection, control bytes, line breaks and a
// 255-byte name each stay one entry on one line, a line break shown as '?'.
TEST_F(TreeCaptureTest, HostileNamesStayOneEntryEach) {
    // 251 'n's plus ".txt" make a 255-byte name.
    const std::string longest(251, 'n');
    make({"x\" > victim", "tab\there.txt", "cr\rlf\n.txt", "bell\x07.txt", longest + ".txt"});
    // Tab and bell bytes stay as they are, while CR and LF each become '?'. The order b, c, n, t,
    // x is plain byte order.
    EXPECT_EQ(listing(),
              crlf({".", "    bell\x07.txt", "    cr?lf?.txt", "    " + longest + ".txt", "    tab\there.txt",
                    "    x\" > victim", "    ", "Nessuna sottocartella esistente ", ""}));
    // No victim file means the '>' in the name never acted as a redirection.
    EXPECT_FALSE(fs::exists(folder + "/victim"));
}

TEST_F(TreeCaptureTest, OnlyTheFileAndAsciiSwitchesAreTaken) {
    make({"a.txt"});
    // Without /f the command is refused as a syntax error, and an unknown switch is named in its
    // message.
    EXPECT_EQ(shell.system("tree /a > c:/temp.obv").messages, "Sintassi del comando errata.\r\n");
    EXPECT_EQ(shell.system("tree /f /x > c:/temp.obv").messages, "Parametro non valido - /x\r\n");
    shell.system("TREE /F /A > c:/temp.obv");
    std::string content;
    ASSERT_TRUE(read_whole_file(shell.drive_c().path("c:/temp.obv"), content));
    // The command and its switches are also taken in capitals. The root line is followed by the
    // file with four spaces, as there are no subfolders.
    EXPECT_NE(content.find("\r\n.\r\n    a.txt\r\n"), std::string::npos);
}

}   // namespace
