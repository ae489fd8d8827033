/*
 * Checks the reader that turns each line of a tree listing into a path, the shortening of long
 * paths for display, and the walks that find a word's lines in an archive file and give each hit
 * its path. `ListingPaths` is fed lines in order and keeps the folders opened so far, so every
 * line's path depends on the lines before it. The file tests write archives into a temporary
 * folder of their own, take the file's stamp with `archive_stamp`, and hand both to
 * `walked_paths`. The walk's paths are then compared with the reader's line by line, or with the
 * real tree on disk.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/hit_paths.h"
#include "shell/tree_capture.h"
#include "tests/engine/walked_paths.h"
#include "text/cp850.h"
#include "text/progress_sink.h"

namespace fs = std::filesystem;

namespace {

// Expected value for a line the reader gives no path; compared as text with what `paths_of`
// returns.
const std::string NONE = "(no path)";

// What the reader makes of each line: its path, or NONE.
std::vector<std::string> paths_of(const std::vector<std::string>& lines) {
    // One reader for the whole list, since a line like "|   |   a.jpg" only becomes "Foto/a.jpg"
    // after the reader has seen "+---Foto".
    ListingPaths reader;
    std::vector<std::string> paths;
    for (const std::string& text : lines) {
        const LineKind kind = reader.read(ListingLine{text});
        // `path()` is read after `read()` has taken the line; spacer and other lines record NONE
        // instead of whatever path the reader last held.
        paths.push_back(kind == LineKind::spacer || kind == LineKind::other ? NONE : reader.path());
    }
    return paths;
}

// One whole listing with the path expected for each of its lines, in order.
struct ListingCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> lines;   // line, path
};

// Each case goes through a fresh reader. The cases show that text past a file's indent is the name
// even when it looks like a marker ("        +---x" under Musica gives "Musica/+---x"), that
// leading blanks past that indent stay in the name, and that headings, error messages and foreign
// text give no path.
TEST(HitPathTable, ListingsOfRealShapes) {
    const std::vector<ListingCase> cases = {
        {"this program's archive",
         {{".", "."},
          {"|   -readme.txt", "-readme.txt"},
          {"|   +plus.txt", "+plus.txt"},
          {"|      three blanks.txt", "   three blanks.txt"},
          {"|   ", NONE},
          {"+---Foto", "Foto"},
          {"|   |   a.jpg", "Foto/a.jpg"},
          {"|   |   ", NONE},
          {"|   +---2019", "Foto/2019"},
          {"|   |       b.jpg", "Foto/2019/b.jpg"},
          {"|   |", NONE},
          {"|   \\---- meno", "Foto/- meno"},
          {"|       \\---deep", "Foto/- meno/deep"},
          {"|           \\---deeper", "Foto/- meno/deep/deeper"},
          {"|                   x.txt", "Foto/- meno/deep/deeper/x.txt"},
          {"|                      y", "Foto/- meno/deep/deeper/   y"},
          {"|                   ", NONE},
          {"\\---Musica", "Musica"},
          {"        +---x", "Musica/+---x"},
          {"         lead.mp3", "Musica/ lead.mp3"},
          {"        \\---", "Musica/\\---"},
          {"", NONE}}},
        {"no subfolders, with the listing tool's message",
         {{".", "."},
          {"    a.txt", "a.txt"},
          {"    -b.txt", "-b.txt"},
          {"    ", NONE},
          {"Nessuna sottocartella esistente ", NONE},
          {"", NONE}}},
        {"a Windows capture, headings included",
         {{"Elenco del percorso delle cartelle per il volume DATI", NONE},
          {"Numero di serie del volume: 0E8D-35B5", NONE},
          {"C:.", "."},
          {"|   boot.ini", "boot.ini"},
          {"|", NONE},
          {"+---Documents and Settings", "Documents and Settings"},
          {"|   \\---Mario", "Documents and Settings/Mario"},
          {"|           relazione.doc", "Documents and Settings/Mario/relazione.doc"},
          {"|", NONE},
          {"\\---WINDOWS", "WINDOWS"},
          {"    |   win.ini", "WINDOWS/win.ini"},
          {"    |", NONE},
          {"    \\---system32", "WINDOWS/system32"},
          {"            kernel32.dll", "WINDOWS/system32/kernel32.dll"}}},
        {"a Windows listing of a path, code page 850 names",
         {{"C:\\DOCUME~1\\MARIO", "."},
          {"+---Citt\x85", "Citt\x85"},
          {"|       Perch\x82.txt", "Citt\x85/Perch\x82.txt"},
          {"|       ", NONE},
          {"\\---Vuota", "Vuota"},
          {"Percorso non valido - \\ALTRO", NONE},
          {"        x", "Vuota/x"}}},
        {"text from elsewhere",
         {{"total 8", NONE},
          {"-rw-r--r-- 1 mario mario 0 nota.txt", NONE},
          {"    +---skips a level", "+---skips a level"},
          {"drwxr-xr-x 2 mario mario 4096 foto", NONE}}},
    };
    // The pairs are split into input lines and expected paths so that one EXPECT_EQ compares the
    // whole listing, labelled by `what`.
    for (const ListingCase& c : cases) {
        std::vector<std::string> lines, expected;
        for (const auto& [line, path] : c.lines) {
            lines.push_back(line);
            expected.push_back(path);
        }
        EXPECT_EQ(paths_of(lines), expected) << c.what;
    }
}

// A path of 74 characters is shown as it is. The long path here is 30 + 1 + 60 + 14 = 105
// characters, so it is shown as "..." and its last 71, which makes 74 again.
TEST(HitPathTable, ShownPathKeepsTheEnd) {
    const std::string short_path(74, 'a');
    EXPECT_EQ(shown_path(short_path), short_path);
    const std::string long_path = std::string(30, 'x') + "/" + std::string(60, 'y') + "/relazione.doc";
    const std::string shown = shown_path(long_path);
    EXPECT_EQ(shown.size(), 74u);
    EXPECT_EQ(shown, "..." + long_path.substr(long_path.size() - 71));
}

// A folder of its own for each test, left at the end.
class HitPathFiles : public ::testing::Test {
protected:
    // `mkdtemp` fills in the XXXXXX of `pattern` in place, so after the call `pattern` names the
    // folder it created; the ASSERT stops the test if none was made.
    void SetUp() override {
        char pattern[] = "/tmp/hit_paths_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    // Removes the folder and everything the test wrote in it.
    void TearDown() override { fs::remove_all(folder); }

    // Binary mode keeps "\r\n" byte for byte; an existing file of that name is overwritten, and
    // the full path is returned.
    std::string write(const std::string& name, const std::string& content) {
        std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // The paths of every named line of the archive, as the walks give them.
    WalkedPaths walked(const std::string& path) {
        // A missing stamp is recorded as a failure, and a default-constructed stamp is used so the
        // walks still run.
        const std::optional<ArchiveStamp> stamp = archive_stamp(path);
        EXPECT_TRUE(stamp);
        return named_line_paths(path, stamp.value_or(ArchiveStamp{}));
    }

    std::string folder;
};

// Every line, the last included, ends with "\r\n", so a line's offset is the sum of the earlier
// lines' sizes plus 2 for each.
std::string join_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The tree's real relative paths, names in code page 850.
std::set<std::string> real_paths(const std::string& root) {
    // The recursive iterator lists folders as well as files. Each relative path is joined with
    // "/", part by part, after converting each part from UTF-8 to code page 850, which is how the
    // archive's names are compared.
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string path;
        for (const fs::path& part : fs::relative(entry.path(), root)) {
            path += (path.empty() ? "" : "/") + utf8_to_cp850(part.string());
        }
        paths.insert(path);
    }
    return paths;
}

// A real tree with names that look like markers, leading blanks, a "|", accented letters, empty
// folders and ten levels of depth: each path from the walks must be one of its real paths.
TEST_F(HitPathFiles, CapturedTreeGivesTheRealPaths) {
    const std::string tree = folder + "/tree";
    const std::vector<std::string> files = {"a.txt",
                                            "-meno.txt",
                                            "+piu.txt",
                                            "  due blanks.txt",
                                            "Citt\u00e0/Perch\u00e9.doc",
                                            "Citt\u00e0/sub/x",
                                            "+---finto/y.txt",
                                            "  lontano/ a/  b/-c/+d/e/f/g/h.txt",
                                            "ultima/senza/file",
                                            "ultima/altra/z z",
                                            "ultima/a|b.txt",
                                            "Musica/1/2/3/4/5/6/7/8/9/fondo.mp3"};
    // Parent folders are made first; each file holds "x".
    for (const std::string& file : files) {
        fs::create_directories(fs::path(tree + "/" + file).parent_path());
        std::ofstream(tree + "/" + file) << "x";
    }
    // Empty folders still appear as lines of the listing, so they must also get their paths.
    fs::create_directories(tree + "/vuota");
    fs::create_directories(tree + "/ultima/vuota anche");

    std::ostringstream capture;
    const fs::path before = fs::current_path();
    // The capture is taken from inside the tree with an empty argument, then the working folder is
    // set back for the rest of the test.
    fs::current_path(tree);
    ProgressSink quiet;
    tree_capture(capture, "", quiet);
    fs::current_path(before);
    const std::string with_headings = capture.str();
    // Drops the first two lines, the headings, by cutting after the second '\n'.
    const std::string archive = with_headings.substr(with_headings.find('\n', with_headings.find('\n') + 1) + 1);

    // The same tree is checked with the headings kept and without them.
    for (const bool headings : {true, false}) {
        const std::string& content = headings ? with_headings : archive;
        const WalkedPaths found = walked(write("tree.txt", content));
        ASSERT_EQ(found.end, WalkEnd::done);
        // With headings, the root line starts after the second '\n', and any named line without a
        // path must lie before it; without headings the root is at offset 0.
        const uint64_t root_line = headings ? content.find('\n', content.find('\n') + 1) + 1 : 0;
        std::multiset<std::string> paths;
        for (const auto& [line, hit] : found.paths) {
            if (hit.has_path) {
                paths.insert(hit.text);
            } else {
                // Only the headings have no path among the named lines.
                EXPECT_LT(line, root_line) << hit.text;
            }
        }
        // A multiset, so a path given twice would be counted twice and fail; "." stands for the
        // root line.
        std::multiset<std::string> expected{"."};
        for (const std::string& path : real_paths(tree)) expected.insert(path);
        EXPECT_EQ(paths, expected);
    }
}

// A listing of several read blocks, with long names across their borders:
// the walks give every named line what the reader gives it line by line.
TEST_F(HitPathFiles, WalkAgreesWithTheReaderAcrossBlocks) {
    // Every 89th file name is 7000 characters, every 83rd spacer holds 6000 blanks, every 97th
    // folder name is 9000 characters, and every 79th closing line is 5000 '?' with no name. Case 0
    // gets all four.
    std::vector<std::string> lines = {"."};
    for (int i = 0; i < 3000; ++i) {
        lines.push_back("+---cartella " + std::to_string(i));
        lines.push_back("|   |   " + std::string(i % 89 == 0 ? 7000 : 30, 'f') + ".txt");
        lines.push_back(i % 83 == 0 ? "|   |" + std::string(6000, ' ') : "|   |   ");
        lines.push_back("|   +---" + std::string(i % 97 == 0 ? 9000 : 40, 'n'));
        lines.push_back("|   |       file " + std::to_string(i));
        lines.push_back("|   \\---ultima");
        lines.push_back("|           file " + std::to_string(i));
        lines.push_back(i % 79 == 0 ? std::string(5000, '?') : "|");
    }
    const std::string content = join_lines(lines);
    // More than three times 256 KiB, so the file spans several read blocks and long lines cross
    // their borders.
    ASSERT_GT(content.size(), 3u * 256 * 1024);

    // The reader's path of each line holding a name, by the offset where the
    // line begins.
    std::map<uint64_t, std::string> expected;
    ListingPaths reader;
    size_t others = 0;
    uint64_t at = 0;
    for (const std::string& line : lines) {
        const LineKind kind = reader.read(ListingLine{line});
        others += kind == LineKind::other;
        if (line.find_first_of("abcdefghijklmnopqrstuvwxyz0123456789.") != std::string::npos) {
            expected[at] = reader.path();
            // Even the 9000-character folder names give paths of at most 1024 bytes.
            EXPECT_LE(expected[at].size(), 1024u);
        }
        // 2 bytes for the "\r\n" that `join_lines` adds.
        at += line.size() + 2;
    }
    // The multiples of 79 below 3000 run from 0 to 2923, which makes 37 + 1 = 38 lines of question
    // marks.
    EXPECT_EQ(others, 3000u / 79 + 1);   // the lines of question marks only
    const std::string path = write("big.txt", content);
    const WalkedPaths found = walked(path);
    ASSERT_EQ(found.end, WalkEnd::done);
    std::map<uint64_t, std::string> got;
    // Compared by each line's starting offset, so a hit placed at a wrong offset fails as well as
    // a wrong path.
    for (const auto& [line, hit] : found.paths) got[line] = hit.text;
    EXPECT_EQ(got, expected);

    // `last_total` starts at 1, so a walk that never reports progress fails the final check.
    uint64_t progress_calls = 0, last_done = 0, last_total = 1;
    // No line holds "zzz", so the walk reads the whole file and only reports progress; `done` must
    // never fall and must end equal to `total`.
    walked_paths(path, *archive_stamp(path), "zzz", [&](uint64_t done, uint64_t total) {
        ++progress_calls;
        EXPECT_GE(done, last_done);
        last_done = done;
        last_total = total;
    });
    EXPECT_GE(progress_calls, 3u);
    EXPECT_EQ(last_done, last_total);
}

// A walk compares the file with the stamp taken at the scan: growing, a new time, a swapped file
// and removal all count as changed.
TEST_F(HitPathFiles, ChangedOrRemovedArchiveIsReported) {
    const std::string content = join_lines({".", "+---a", "|   x.txt"});
    const std::string path = write("a.txt", content);
    const ArchiveStamp scanned = *archive_stamp(path);
    EXPECT_EQ(walked_paths(path, scanned, "x").end, WalkEnd::done);

    // Appending a line changes the size.
    std::ofstream(path, std::ios::app) << "\\---b\r\n";
    EXPECT_EQ(walked_paths(path, scanned, "x").end, WalkEnd::changed);

    write("a.txt", content);   // the same size, another time
    // `UTIME_OMIT` keeps the access time; only the modification time is set, to 12345 seconds.
    struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const WalkedPaths touched = walked_paths(path, scanned, "x");
    EXPECT_EQ(touched.end, WalkEnd::changed);
    EXPECT_TRUE(touched.paths.empty());

    // Another file in its place, of the same size and with the scanned
    // modification time set back: still another archive.
    const std::string other = join_lines({".", "+---b", "|   y.txt"});
    ASSERT_EQ(other.size(), content.size());
    write("b.txt", other);
    // Gives b.txt the scanned modification time, split into seconds and nanoseconds.
    const struct timespec scanned_times[2] = {{0, UTIME_OMIT},
                                              {scanned.mtime_ns / 1000000000LL, scanned.mtime_ns % 1000000000LL}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder + "/b.txt").c_str(), scanned_times, 0), 0);
    // After the rename, size and time match the scan, yet the walk still reports a change, so it
    // tells files apart by more than these two values.
    fs::rename(folder + "/b.txt", path);
    EXPECT_EQ(archive_stamp(path)->size, scanned.size);
    EXPECT_EQ(archive_stamp(path)->mtime_ns, scanned.mtime_ns);
    EXPECT_EQ(walked_paths(path, scanned, "x").end, WalkEnd::changed);

    fs::remove(path);
    EXPECT_EQ(walked_paths(path, scanned, "x").end, WalkEnd::changed);

    // A folder at the path gets a fresh stamp of its own, so the walk fails as unreadable rather
    // than changed.
    fs::create_directory(path);   // stamped alike, but nothing to read
    EXPECT_EQ(walked_paths(path, *archive_stamp(path), "x").end, WalkEnd::unreadable);
}

// 50000 matching lines give the walk time for progress calls. The first call replaces the file by
// a rename, and the walk must notice the swap before it ends.
TEST_F(HitPathFiles, ArchiveReplacedDuringTheWalkIsReported) {
    std::vector<std::string> lines = {"."};
    for (int i = 0; i < 50000; ++i) lines.push_back("+---cartella " + std::to_string(i));
    const std::string content = join_lines(lines);
    const std::string path = write("a.txt", content);
    bool replaced = false;
    const WalkedPaths found = walked_paths(path, *archive_stamp(path), "cartella", [&](uint64_t, uint64_t) {
        if (replaced) return;
        replaced = true;
        write("new.txt", join_lines({".", "+---altro"}));
        fs::rename(folder + "/new.txt", path);
    });
    EXPECT_TRUE(replaced);
    EXPECT_EQ(found.end, WalkEnd::changed);
}

// `ru_maxrss` is the process's peak resident size, which Linux gives in KiB; being a peak, it
// never decreases.
long max_rss_kib() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The layout is ".\r\n" (3 bytes), "+---" (4), 32 MiB of 'n', then "END\r\n" (5). The file line
// therefore starts at 3 + 4 + huge + 5, the folder line at 3, and the last line "\\---b\r\n" at
// size − 7.
TEST_F(HitPathFiles, HugeLinesKeepMemoryBounded) {
    const std::string path = folder + "/huge.txt";
    const size_t huge = 32u << 20;
    {
        std::ofstream out(path, std::ios::binary);
        const std::string chunk(1 << 20, 'n');
        out << ".\r\n+---";
        for (size_t i = 0; i < huge; i += chunk.size()) out << chunk;
        out << "END\r\n|       file.txt\r\n|";
        // A spacer made of one "|" followed by 32 MiB of blanks.
        for (size_t i = 0; i < huge; i += chunk.size()) out << std::string(chunk.size(), ' ');
        out << "\r\n\\---b\r\n";
    }
    const uint64_t size = fs::file_size(path);
    const uint64_t file_line = 3 + 4 + huge + 5;
    const long before = max_rss_kib();
    std::map<uint64_t, HitPath> found;
    // The lower-case "end" must find the "END" line, as `found[3]` below requires.
    for (const char* word : {"end", "file", "b"}) {
        const WalkedPaths walked = walked_paths(path, *archive_stamp(path), word);
        ASSERT_EQ(walked.end, WalkEnd::done) << word;
        found.insert(walked.paths.begin(), walked.paths.end());
    }
    // Growth must stay under 16 MiB, half the length of one of the huge lines.
    EXPECT_LT(max_rss_kib() - before, 16 * 1024);
    ASSERT_EQ(found.size(), 3u);
    // The 32 MiB folder name is cut to at most 255 bytes, keeping its start and its end around a
    // "...", and the file's path is built on that shortened form.
    const std::string& folder_path = found[3].text;
    EXPECT_LE(folder_path.size(), 255u);
    EXPECT_EQ(folder_path.substr(0, 3), "nnn");
    EXPECT_NE(folder_path.find("..."), std::string::npos);
    EXPECT_EQ(folder_path.substr(folder_path.size() - 6), "nnnEND");
    EXPECT_EQ(found[file_line].text, folder_path + "/file.txt");
    EXPECT_EQ(found[size - 7].text, "b");
}

}   // namespace
