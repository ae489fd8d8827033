/*
 * Checks how the catalogue folder is chosen, made, filled with sample archives and announced to
 * the user. The fixture gives each test a fresh folder under /tmp and deletes it afterwards.
 * make_folders hands back the folders it made, which remove_made_folders takes to undo them;
 * copy_samples hands the copied names to new_catalogue_note for its text. One test forks so that
 * the file size limit it sets stays in the child.
 */
#include "cli/catalogue.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/medium_name.h"

namespace {

namespace fs = std::filesystem;

// Each test's own folder under /tmp.
class CatalogueFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the six X's in place and creates the folder, so name then holds its
        // path.
        char name[] = "/tmp/ombrev-catalogue-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
    }
    void TearDown() override {
        // The owner's bits on root are put back first, so that remove_all can list and empty it.
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root);
    }
    void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string root;
};

}   // namespace

// The option wins whenever it is present, even '.' with HOME unset. Otherwise a non-empty variable
// is used as typed, relative or not. Otherwise ombrev goes under the data folder. given marks that
// the option made the choice. Only the last row is refused: it has a failed data folder and
// nothing else, and its reason must be the data folder's.
TEST(DefaultCatalogueTest, TheOptionThenTheVariableThenTheDataFolder) {
    const PathAnswer data{"/data", {}};
    const PathAnswer none{{}, "HOME is not set"};
    const struct {
        std::optional<std::string> option;
        std::string variable;
        PathAnswer data_folder;
        std::string folder;
        bool given;
        bool refused;
    } cases[] = {
        {"/srv/cat", "/var/x", data, "/srv/cat", true, false},
        {".", "", none, ".", true, false},
        {std::nullopt, "/var/x", data, "/var/x", false, false},
        {std::nullopt, "rel/x", data, "rel/x", false, false},
        {std::nullopt, "", data, std::string("/data") + PATH_SEPARATOR + "ombrev", false,
         false},   // empty: as if unset
        {std::nullopt, "", none, "", false, true},
    };
    for (const auto& c : cases) {
        const Result<Catalogue, std::string> found = find_catalogue(c.option, c.variable, c.data_folder);
        const std::string shown = c.option.value_or("(no -C)") + " " + c.variable;
        EXPECT_EQ(!found.ok(), c.refused) << shown << ": " << found.why();
        if (!found.ok()) {
            EXPECT_NE(found.why().find("HOME is not set"), std::string::npos) << found.why();
            continue;
        }
        EXPECT_EQ(found.value().folder, c.folder) << shown;
        EXPECT_EQ(found.value().given, c.given) << shown;
    }
}

// share exists beforehand, so of share/a/b/ombrev only a, a/b and ombrev are made, and
// make_folders lists them from the top down.
TEST_F(CatalogueFoldersTest, TheMissingFoldersAreMadeForTheUserAloneAndRemovedWhileEmpty) {
    fs::create_directory(root + "/share");
    const std::string folder = root + "/share/a/b/ombrev";
    const Result<std::vector<std::string>, std::string> made = make_folders(folder);
    ASSERT_TRUE(made.ok()) << made.why();
    EXPECT_EQ(made.value(), (std::vector<std::string>{root + "/share/a", root + "/share/a/b", folder}));
    struct stat status {};
    ASSERT_EQ(stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // Made again: nothing to make.
    EXPECT_EQ(make_folders(folder + "/").value(), std::vector<std::string>{});
    // A folder that is no longer empty stays, and with it those above it.
    write(root + "/share/a/b/mine.txt", "mine");
    // Removal goes by the list: ombrev, still empty, goes, while b now holds a file, so it stays
    // and so does a above it.
    remove_made_folders(made.value());
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(root + "/share/a/b/mine.txt"));
}

TEST_F(CatalogueFoldersTest, AFolderThatCannotBeMadeIsToldAndThoseMadeBeforeItRemoved) {
    write(root + "/file", "");
    // A path that runs through a regular file fails, and the system's reason follows the full path
    // asked for.
    const Result<std::vector<std::string>, std::string> through_file = make_folders(root + "/file/x");
    EXPECT_EQ(through_file.why(), "cannot make the catalogue folder " + root + "/file/x: Not a directory");
    // A 300-byte component is more than a file name may hold, so the failure names the folder
    // where making stopped, not the final path.
    const std::string long_name(300, 'n');
    const Result<std::vector<std::string>, std::string> too_long = make_folders(root + "/new/" + long_name + "/ombrev");
    EXPECT_EQ(too_long.why(),
              "cannot make the catalogue folder " + root + "/new/" + long_name + ": File name too long");
    EXPECT_FALSE(fs::exists(root + "/new"));
}

TEST_F(CatalogueFoldersTest, TheSamplesAreCopiedWholeAndTheNoteTellsHowToRemoveThem) {
    const std::string samples = root + "/samples";
    const std::string folder = root + "/it's new";
    // sub.txt is a folder, so a .txt name alone does not make a sample; it, leggimi.md and the
    // name holding an escape sequence are all left out of the copy.
    fs::create_directories(samples + "/sub.txt");
    fs::create_directory(folder);
    const std::string archive(70000, 'x');   // more than one block of any copy
    write(samples + "/esfoto.txt", archive);
    write(samples + "/esdisco.txt", ".\r\n+---Musica\r\n");
    write(samples + "/leggimi.md", "not an archive");
    write(samples + "/es\x1b[2J.txt", "a name that would move the cursor");
    const std::vector<std::string> copied = copy_samples(samples, folder, stderr);
    // The copied names come back here in name order, esdisco before esfoto, and they are what the
    // note lists.
    EXPECT_EQ(copied, (std::vector<std::string>{"esdisco.txt", "esfoto.txt"}));
    EXPECT_EQ(read(folder + "/esfoto.txt"), archive);
    EXPECT_EQ(read(folder + "/esdisco.txt"), ".\r\n+---Musica\r\n");
    std::vector<std::string> present;
    for (const auto& entry : fs::directory_iterator(folder)) present.push_back(entry.path().filename().string());
    EXPECT_EQ(present.size(), 2u);
    // Shell quoting of it's new: the quote closes, an escaped quote follows and the quote reopens,
    // giving 'root/it'\''s new'.
    const std::string quoted = "'" + root + "/it'\\''s new'";
    EXPECT_EQ(new_catalogue_note(folder, samples, copied),
              "New catalogue folder: " + quoted +
                  "\n"
                  "It holds sample archives to try a search on (type musica, for example):\n"
                  "    'esdisco.txt' 'esfoto.txt'\n"
                  "Remove them when you no longer need them:\n"
                  "    cd " +
                  quoted + " && rm 'esdisco.txt' 'esfoto.txt'\n");
}

TEST_F(CatalogueFoldersTest, WithoutSamplesTheNewFolderStaysEmptyAndTheNoteSaysWhere) {
    const std::string folder = root + "/new";
    fs::create_directory(folder);
    // A samples folder that does not exist copies nothing and is no error; the new folder is left
    // empty.
    EXPECT_EQ(copy_samples(root + "/none", folder, stderr), std::vector<std::string>{});
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(new_catalogue_note(folder, root + "/none", {}),
              "New catalogue folder: '" + folder + "'\nNo sample archives were found in '" + root +
                  "/none': create an archive from the main menu (\\ at the prompt).\n");
}

// A folder or a sample named with a C1 control, a bidi override or a byte
// that is not UTF-8 reaches the terminal with each of them as '?'.
TEST_F(CatalogueFoldersTest, TheNoteShowsNoControlFormatCharacterOrStrayByte) {
    // The folder name holds a two-byte control, the same byte standing alone and a byte UTF-8
    // never uses; each becomes one '?', giving csi?2J?x?. The three-byte character in the sample
    // name likewise shows as a single '?'.
    const std::string folder = root +
                               "/csi\xC2\x9B"
                               "2J\x9Bx\xFF";
    const std::string sample = "es\xE2\x80\xAEtxt.exe.txt";
    EXPECT_EQ(new_catalogue_note(folder, folder, {sample}),
              "New catalogue folder: '" + root +
                  "/csi?2J?x?'\n"
                  "It holds sample archives to try a search on (type musica, for example):\n"
                  "    'es?txt.exe.txt'\n"
                  "Remove them when you no longer need them:\n"
                  "    cd '" +
                  root + "/csi?2J?x?' && rm 'es?txt.exe.txt'\n");
    EXPECT_EQ(new_catalogue_note(root + "/x", folder, {}),
              "New catalogue folder: '" + root + "/x'\nNo sample archives were found in '" + root +
                  "/csi?2J?x?': create an archive from the main menu (\\ at the prompt).\n");
}

// A disk that fills up in the middle of a copy (a file size limit): the
// copy cut short is removed, and the samples that fit are kept.
TEST_F(CatalogueFoldersTest, ACopyCutShortIsRemoved) {
    const std::string samples = root + "/samples";
    const std::string folder = root + "/new";
    fs::create_directories(samples);
    fs::create_directory(folder);
    write(samples + "/esdisco.txt", "disco");
    write(samples + "/esfoto.txt", std::string(100000, 'f'));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Soft and hard limits are both 50000 bytes: the 5-byte esdisco fits, and the 100000-byte
        // esfoto is cut off partway. SIGXFSZ is ignored so that an oversized write fails with an
        // error instead of killing the child.
        const rlimit limit{50000, 50000};
        std::signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        FILE* err = std::tmpfile();
        const bool copied_one = copy_samples(samples, folder, err) == std::vector<std::string>{"esdisco.txt"};
        _exit(copied_one ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read(folder + "/esdisco.txt"), "disco");
    EXPECT_FALSE(fs::exists(folder + "/esfoto.txt"));
}

TEST(DefaultCatalogueTest, TheSamplesVariableOverridesTheInstalledFolder) {
    // A non-empty value is used as is; null or empty falls back to an installed folder ending in
    // /share/ombrev.
    EXPECT_EQ(samples_folder("/src/samples"), "/src/samples");
    EXPECT_TRUE(samples_folder(nullptr).ends_with("/share/ombrev")) << samples_folder(nullptr);
    EXPECT_EQ(samples_folder(""), samples_folder(nullptr));
}

// The samples that a new catalogue gets are named as the menu would let the
// user name a medium, so that the screen shows their names whole.
TEST(DefaultCatalogueTest, TheSamplesHaveNamesTheMenuTakes) {
    // The shipped samples sit in the samples folder beside the tests folder, found from this
    // source file's own path; there must be exactly three.
    const fs::path samples = fs::path(__FILE__).parent_path().parent_path() / "samples";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(samples)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names.size(), 3u);
    for (const std::string& name : names) {
        ASSERT_TRUE(name.ends_with(".txt")) << name;
        // Dropping the four bytes of .txt leaves the medium name, which must be 1 to NAME_LENGTH
        // bytes that check_char accepts.
        const std::string medium = name.substr(0, name.size() - 4);
        EXPECT_TRUE(!medium.empty() && medium.size() <= NAME_LENGTH) << name;
        for (const char c : medium) EXPECT_TRUE(check_char(c)) << name;
        EXPECT_EQ(medium.substr(0, 2), "es") << name;   // recognisable as samples (esempio)
    }
}
