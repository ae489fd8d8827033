/*
 * Checks the command line parser and the step that makes the catalogue folder the current one.
 * parse puts the program name in front of the words and builds a null-ended argv, as main would
 * get it. The fixture makes a folder under /tmp for each test. Afterwards it changes back to the
 * folder the test began in before deleting its own, since enter_catalogue moves the process.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace {

// The words are taken by value so that argv can point into these strings for the whole call.
CommandLine parse(std::vector<std::string> words) {
    words.insert(words.begin(), "ombrev");
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // argc counts the words but not the closing null.
    return parse_command_line(static_cast<int>(words.size()), argv.data());
}

// Each test's own folder, and the current folder put back afterwards.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        start = std::filesystem::current_path();
        char name[] = "/tmp/ombrev-cli-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override {
        std::filesystem::current_path(start);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path start;
    std::string folder;
};

}   // namespace

// A later -C wins, help outranks version in either order, and a shortened --vers is taken. -hC dir
// keeps the catalogue beside help, and after -- the word -C is an argument, so the result is an
// error.
TEST(CommandLineTest, OptionsGiveTheirActions) {
    struct Case {
        std::vector<std::string> words;
        CommandAction action;
        std::optional<std::string> catalogue;
    };
    const Case cases[] = {
        {{}, CommandAction::run, std::nullopt},
        {{"-h"}, CommandAction::help, std::nullopt},
        {{"--help"}, CommandAction::help, std::nullopt},
        {{"-V"}, CommandAction::version, std::nullopt},
        {{"--version"}, CommandAction::version, std::nullopt},
        {{"--vers"}, CommandAction::version, std::nullopt},
        {{"-V", "--help"}, CommandAction::help, std::nullopt},
        {{"-C", "/media/a b"}, CommandAction::run, "/media/a b"},
        {{"-C/srv"}, CommandAction::run, "/srv"},
        {{"--catalogue", "dir"}, CommandAction::run, "dir"},
        {{"--catalogue=dir"}, CommandAction::run, "dir"},
        {{"-C", "a", "-C", "b"}, CommandAction::run, "b"},
        {{"-hC", "dir"}, CommandAction::help, "dir"},
        {{"--", "-C"}, CommandAction::error, std::nullopt},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse(c.words);
        // Failures are labelled by their first word only.
        const std::string shown = c.words.empty() ? "(none)" : c.words[0];
        EXPECT_EQ(line.action, c.action) << shown;
        EXPECT_EQ(line.catalogue, c.catalogue) << shown;
    }
}

// Messages name the option as typed, without any =value, and report -x out of -hx. They report -0
// by its long name --null, and flag --search with --archive whichever comes first, even after -h.
TEST(CommandLineTest, ErrorsNameTheOptionAndHelp) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-x"}, "unknown option -x; see ombrev --help"},
        {{"-hx"}, "unknown option -x; see ombrev --help"},
        {{"--frobnicate=1"}, "unknown option --frobnicate; see ombrev --help"},
        {{"--help", "--nope"}, "unknown option --nope; see ombrev --help"},
        {{"-C"}, "option -C needs an argument; see ombrev --help"},
        {{"--catalogue"}, "option --catalogue needs an argument; see ombrev --help"},
        {{"--version=2"}, "option --version takes no argument; see ombrev --help"},
        {{"musica"}, "unexpected argument 'musica'; see ombrev --help"},
        {{"-V", "musica"}, "unexpected argument 'musica'; see ombrev --help"},
        {{"--archive", "x", "dir", "--search", "foto"},
         "options --search and --archive cannot go together; see ombrev --help"},
        {{"--search", "foto", "--archive", "x", "dir"},
         "options --search and --archive cannot go together; see ombrev --help"},
        {{"-h", "--search", "a", "--archive", "b", "c"},
         "options --search and --archive cannot go together; see ombrev --help"},
        {{"--archive", "x", "dir", "--count"}, "option --count goes with --search; see ombrev --help"},
        {{"--archive", "x", "dir", "-0"}, "option --null goes with --search or --ls; see ombrev --help"},
        {{"--ls", "disco", "--search", "foto"}, "options --search and --ls cannot go together; see ombrev --help"},
    };
    for (const auto& [words, message] : cases) {
        const CommandLine line = parse(words);
        EXPECT_EQ(line.action, CommandAction::error) << words[0];
        EXPECT_EQ(line.message, message) << words[0];
        // The same parse again: getopt's state does not leak from one to the next.
        EXPECT_EQ(parse(words).message, message) << words[0];
    }
}

TEST_F(CatalogueTest, AFolderBecomesTheCurrentOne) {
    EXPECT_TRUE(enter_catalogue(folder).ok());
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(folder));
}

TEST_F(CatalogueTest, AMissingFolderOrAFileIsRefusedAndTheCurrentFolderKept) {
    const std::string file = folder + "/disco1.txt";
    std::fclose(std::fopen(file.c_str(), "w"));
    // A missing folder, a regular file and an empty name are each refused with their name in the
    // message, and the current folder stays where it was.
    for (const std::string& name : {folder + "/nessuna", file, std::string()}) {
        const std::string trouble = enter_catalogue(name).why();
        EXPECT_NE(trouble.find("cannot use " + name + " as the catalogue folder: "), std::string::npos) << trouble;
        EXPECT_EQ(std::filesystem::current_path(), start);
    }
}

// A folder its user may enter but not list: refused, with the reason.
TEST_F(CatalogueTest, AnUnreadableFolderIsRefused) {
    const std::string closed = folder + "/chiusa";
    // 0311 lets the owner write and enter but not list; others may only enter.
    ASSERT_EQ(mkdir(closed.c_str(), 0311), 0);
    // The test folder is opened to 0755 so that the unprivileged user can reach the closed folder
    // within it.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Root may read any folder: the check runs as an ordinary user.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        const std::string trouble = enter_catalogue(closed).why();
        // The child exits 0 only if the refusal reads as a failure to read, with the system's
        // Permission denied.
        _exit(trouble == "cannot read the catalogue folder " + closed + ": Permission denied" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
