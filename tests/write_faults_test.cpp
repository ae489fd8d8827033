// Faults on the way from a capture or listing to the file that keeps it: a
// full disk, a file size limit, an archive that may not be replaced, a run
// killed in the middle of writing. After each, nothing is lost and nothing
// is left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "archives/nuovo_archivio.h"
#include "browser/browse.h"
#include "engine/archive_format.h"
#include "engine/archive_writer.h"
#include "results/result_list.h"
#include "screen/keys.h"
#include "search/search_screen.h"
#include "shell/drive_c.h"
#include "tests/child_report.h"
#include "tests/console_fixture.h"
#include "tests/failure_of.h"
#include "tests/small_disk.h"

namespace fs = std::filesystem;

namespace {

using namespace keycode;

mode_t mode_of(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class WriteFaultTest : public ConsoleTest {
protected:
    // A folder "Dati" whose capture is some 200 KB.
    void make_large_tree() {
        fs::create_directories(folder + "/Dati/Musica");
        for (int i = 0; i < 3000; ++i) {
            std::ofstream(folder + "/Dati/Musica/brano_con_un_nome_lungo_" + std::to_string(i) + ".mp3");
        }
    }

    // The capture "H1 H2 R ..." of about 200 KB.
    void write_large_capture() {
        std::string capture = "H1\r\nH2\r\n.\r\n";
        while (capture.size() < 200'000) capture += "|   un_file_qualunque.dat\r\n";
        write_file("capture.obv", capture);
    }

    void expect_old_archive(const std::string& catalogue) {
        std::string content;
        std::ifstream in(catalogue + "/disco.txt", std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        EXPECT_EQ(content, "old archive\r\n");
        EXPECT_EQ(mode_of(catalogue + "/disco.txt"), 0640u);
    }

    void write_old_archive(const std::string& catalogue) {
        std::ofstream(catalogue + "/disco.txt", std::ios::binary) << "old archive\r\n";
        chmod((catalogue + "/disco.txt").c_str(), 0640);
    }

    // The private folder moved under a temporary folder of the test's own:
    // a tmpfs mounted over it hides its lock, and another run starting
    // meanwhile would take a folder in /tmp for a killed run's and empty it.
    std::string own_drive_c() {
        drive_c_remove();
        std::string base = (fs::temp_directory_path() / "ombrev-fault-XXXXXX").string();
        EXPECT_NE(mkdtemp(base.data()), nullptr);
        own_tmp_ = base;
        const char* tmpdir = std::getenv("TMPDIR");
        const std::string saved = tmpdir ? tmpdir : "";
        setenv("TMPDIR", base.c_str(), 1);
        Result<DriveC, std::string> made = drive_c_create();
        EXPECT_TRUE(made.ok());
        if (made.ok()) use_drive_c(std::move(made.value()));
        if (tmpdir) {
            setenv("TMPDIR", saved.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        return shell.drive_c().folder();
    }

    void TearDown() override {
        ConsoleTest::TearDown();
        if (!own_tmp_.empty()) fs::remove_all(own_tmp_);
    }

    // Runs the flow in a child process whose writes fail past `bytes`: on a
    // tmpfs of that size mounted over `full` where the machine allows it,
    // otherwise under a file size limit. Gives back what the flow returns.
    std::string on_full_disk(const std::string& full, size_t bytes, const std::function<std::string()>& flow) {
        const SmallDisk disk(full, bytes);
        return report_from_child([&] {
            prepare_archive_writing(folder);   // as the program starts: SIGXFSZ ignored
            const struct rlimit limit = {bytes, bytes};
            if (!disk.mounted() && setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
            return flow();
        });
    }

private:
    std::string own_tmp_;
};

// The capture cannot be written whole: the drive C: folder is a full disk.
// The creation says so, saves nothing, and leaves no file behind.
TEST_F(WriteFaultTest, ACaptureCutByAFullDiskIsNotSaved) {
    make_large_tree();
    write_old_archive(folder);
    const std::string seen = on_full_disk(own_drive_c(), 64 * 1024, [this] {
        keys({'x', enter, '.'});   // the information screen, into Dati, choose it
        type("disco");
        keys({enter, 'k'});
        run([this] {
            nuovo_archivio(shell, state.browser_start);
            return 0;
        });
        return seen_at_key(9).text_at(27, 23, 26) + "|" + text_at(27, 22, 25) + "|" + std::to_string(keys_left()) +
               (fs::exists(shell.drive_c().path("c:/temp.obv")) ? "|capture left" : "|capture gone") +
               (fs::current_path() == fs::path(folder) ? "|back" : "|elsewhere");
    });
    EXPECT_EQ(seen, "Impossibile creare il file|" + std::string(25, ' ') + "|0|capture gone|back");
    expect_old_archive(folder);
    EXPECT_EQ(names_here(), (std::vector<std::string>{"Dati", "disco.txt"}));
}

// The file size limit is reached, or the archive's own folder is full: the
// earlier archive stays byte for byte with its mode, and no temporary file
// is left.
TEST_F(WriteFaultTest, AnArchiveCutByASizeLimitOrAFullDiskLeavesTheEarlierOne) {
    write_large_capture();
    fs::create_directory(folder + "/catalogue");
    const std::string catalogue = folder + "/catalogue";
    write_old_archive(catalogue);
    const std::string result = report_from_child([&] {
        prepare_archive_writing(catalogue);   // as the program starts: SIGXFSZ ignored
        const struct rlimit limit = {100'000, 100'000};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::optional<ArchiveFailure> failure =
            failure_of(archive_from_capture(folder + "/capture.obv", catalogue, "disco.txt"));
        return failure ? std::to_string(static_cast<int>(*failure)) : "saved";
    });
    EXPECT_EQ(result, std::to_string(static_cast<int>(ArchiveFailure::no_archive)));
    expect_old_archive(catalogue);
    EXPECT_EQ(names_in(catalogue), std::vector<std::string>{"disco.txt"});

    SmallDisk disk(catalogue, 64 * 1024);
    REQUIRE_MOUNTED(disk);
    write_old_archive(catalogue);
    EXPECT_EQ(failure_of(archive_from_capture(folder + "/capture.obv", catalogue, "disco.txt")),
              ArchiveFailure::no_archive);
    expect_old_archive(catalogue);
    EXPECT_EQ(names_in(catalogue), std::vector<std::string>{"disco.txt"});
}

// The browser's listing and the search's own listing, cut by a full disk:
// each screen says so and shows nothing of the cut listing.
TEST_F(WriteFaultTest, ListingsCutByAFullDiskAreReportedNotShown) {
    for (int i = 0; i < 3000; ++i) write_file("archivio_dal_nome_lungo_" + std::to_string(i) + ".txt", "");
    const std::string seen = on_full_disk(own_drive_c(), 16 * 1024, [this] {
        keys({'.'});
        const int chosen = run([this] { return static_cast<int>(browse(shell, "*").end); });
        const std::string browser =
            std::to_string(chosen) + "|" + text_at(3, 5, 42) + "|" + text_at(3, 6, 20) + "|" + text_at(2, 25, 7);
        // A search: the message's key is the third after the browser's one.
        keys({'x', enter, 'k', 'q'});
        const int status = run([this] { return search_screen(); });
        return browser + "\n" + std::to_string(status) + "|" + seen_at_key(1 + 2).text_at(3, 5, 41) + "|" +
               text_at(3, 5, 37) + "|" + std::to_string(counter()) + "|" + std::to_string(keys_left());
    });
    EXPECT_EQ(seen, "46|Impossibile creare l'elenco della cartella|" + std::string(20, ' ') +
                        "|Pag 1/1\n"
                        "0|Impossibile creare l'elenco degli archivi|Ricerca completata: 0 supporti con ri|-1|0");
}

// An existing NAME.txt that is read-only, a link, or no regular file at all
// is never replaced, whoever runs the program (root included); a writable
// one is replaced and keeps its mode bits.
TEST_F(WriteFaultTest, OnlyAWritableRegularArchiveIsReplacedAndKeepsItsMode) {
    write_file("capture.obv", "H1\r\nH2\r\n.\r\nnew\r\n");
    write_file("target", "link target\r\n");
    write_file("readonly.txt", "old\r\n");
    chmod((folder + "/readonly.txt").c_str(), 0444);
    fs::create_symlink("target", folder + "/link.txt");
    ASSERT_EQ(mkfifo((folder + "/fifo.txt").c_str(), 0644), 0);
    for (const char* name : {"readonly.txt", "link.txt", "fifo.txt"}) {
        EXPECT_EQ(failure_of(archive_from_capture(folder + "/capture.obv", folder, name)), ArchiveFailure::no_archive)
            << name;
    }
    EXPECT_EQ(content_of("readonly.txt"), "old\r\n");
    EXPECT_EQ(mode_of(folder + "/readonly.txt"), 0444u);
    EXPECT_TRUE(fs::is_symlink(folder + "/link.txt"));
    EXPECT_EQ(content_of("target"), "link target\r\n");
    EXPECT_TRUE(fs::is_fifo(folder + "/fifo.txt"));

    write_old_archive(folder);
    chmod((folder + "/disco.txt").c_str(), 0604);
    EXPECT_EQ(failure_of(archive_from_capture(folder + "/capture.obv", folder, "disco.txt")), std::nullopt);
    EXPECT_EQ(content_of("disco.txt"), ".\r\nnew\r\n");
    EXPECT_EQ(mode_of(folder + "/disco.txt"), 0604u);
    EXPECT_EQ(names_here(),
              (std::vector<std::string>{"capture.obv", "disco.txt", "fifo.txt", "link.txt", "readonly.txt", "target"}));
}

// A child that has begun an archive, stopped there; SIGKILL ends it.
pid_t start_archive_and_wait(const std::string& folder, const std::string& name) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        ArchiveWriter writer(folder, name);
        const bool begun = writer.is_open() && writer.write("half", 4);
        if (write(ready[1], begun ? "y" : "n", 1) != 1) _exit(1);
        for (;;) pause();
    }
    close(ready[1]);
    char answer = 'n';
    if (read(ready[0], &answer, 1) != 1 || answer != 'y') ADD_FAILURE() << "the child began no archive";
    close(ready[0]);
    return child;
}

// At start a program removes the partial archives of killed runs, never
// those of a program still writing; two programs can create archives in one
// catalogue at once.
TEST_F(WriteFaultTest, PartialArchivesOfKilledRunsGoThoseOfLiveOnesStay) {
    const pid_t killed = start_archive_and_wait(folder, "killed.txt");
    kill(killed, SIGKILL);
    waitpid(killed, nullptr, 0);
    const pid_t alive = start_archive_and_wait(folder, "alive.txt");
    write_file(".other.txt.tmp", "not a partial archive");
    write_file(".x.txt.1.2.tmp.keep", "");
    ArchiveWriter mine(folder, "mine.txt");
    ASSERT_TRUE(mine.is_open());
    ASSERT_TRUE(mine.write("mine", 4));
    ASSERT_EQ(names_here().size(), 5u);

    // Another program starting now, and creating an archive of its own.
    const pid_t other = fork();
    if (other == 0) {
        prepare_archive_writing(folder);
        ArchiveWriter writer(folder, "other.txt");
        _exit(writer.write("other", 5) && writer.commit() ? 0 : 1);
    }
    int status = 0;
    waitpid(other, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(mine.commit());
    kill(alive, SIGKILL);
    waitpid(alive, nullptr, 0);
    EXPECT_EQ(names_here(),
              (std::vector<std::string>{".alive.txt." + std::to_string(alive) + ".0.tmp", ".other.txt.tmp",
                                        ".x.txt.1.2.tmp.keep", "mine.txt", "other.txt"}));
    EXPECT_EQ(content_of("mine.txt"), "mine");
    EXPECT_EQ(content_of("other.txt"), "other");
    prepare_archive_writing(folder);
    EXPECT_EQ(names_here(),
              (std::vector<std::string>{".other.txt.tmp", ".x.txt.1.2.tmp.keep", "mine.txt", "other.txt"}));
}

// In a catalogue shared with others the sweep removes only its own kind of
// leftover: a regular file of the effective user, named exactly as a
// partial archive of a name that the menu accepts.
TEST_F(WriteFaultTest, TheSweepLeavesOtherUsersFilesAndOtherNamesAlone) {
    const struct {
        std::string name;
        bool mine;
        bool removed;
    } cases[] = {
        {".diario.txt.2024.1.tmp", true, true},        {".diario.txt.2024.1.tmp.other", true, false},
        {".diario.txt.2025.1.tmp", false, false},        // another user's
        {".a b.txt.2024.1.tmp", true, false},            // a blank: no medium's name
        {".novecarat.txt.2024.1.tmp", true, false},      // more than 8 characters
        {".diario.txt.2024.100.tmp", true, false},       // beyond the attempts made
        {".dia\x1b.txt.2024.1.tmp", true, false},        // a control character
        {".\xc1\x81pple.txt.2024.1.tmp", true, false},   // not UTF-8
        {".citt\xc3\xa0.txt.2024.1.tmp", true, true},    // code page 850 has it
    };
    for (const auto& c : cases) {
        write_file(c.name, "half");
        const uid_t owner = c.mine ? geteuid() : geteuid() + 1;
        ASSERT_EQ(chown((folder + "/" + c.name).c_str(), owner, owner), 0);
    }
    prepare_archive_writing(folder);
    for (const auto& c : cases) {
        EXPECT_EQ(access((folder + "/" + c.name).c_str(), F_OK) != 0, c.removed) << c.name;
    }
}

}   // namespace
