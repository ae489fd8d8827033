/*
 * Gives engine tests a private temporary folder and runs one archive through the search engine
 * without a console. new_test_folder keeps trying random names until it creates a new directory.
 * FolderTest moves into that folder and back. search_one counts hits with SearchRun, then walks
 * the same archive with HitWalk, using the stamp from the scan, to collect the matched lines.
 */
#include "tests/engine/engine_test.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/hit_walk.h"
#include "engine/search_run.h"
#include "tests/engine/scan_reference.h"

std::string new_test_folder() {
    std::random_device random;
    for (;;) {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("ombrev-test-" + std::to_string(random()));
        // create_directory returns false when the path already exists, so the loop draws another
        // name.
        if (std::filesystem::create_directory(path)) return path.string();
    }
}

void FolderTest::SetUp() {
    start_folder_ = std::filesystem::current_path().string();
    folder = new_test_folder();
    std::filesystem::current_path(folder);
}

void FolderTest::TearDown() {
    std::filesystem::current_path(start_folder_);
    std::error_code ignored;
    // Restores owner rights so a folder a test locked can still be removed, ignoring errors.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(folder, ignored);
}

void FolderTest::write_file(const std::string& name, const std::string& content) const {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out << content;
}

namespace {

class WalkedLines : public WalkSink {
public:
    // Each matched line is handed to MatchedLines, which builds the text.
    void matched(std::string_view text, uint64_t line) override { lines.matched(text, line); }
    MatchedLines lines;
};

}   // namespace

std::string walked_lines(const std::string& archive, const ArchiveStamp& scanned, const std::string& word) {
    WalkedLines walked;
    HitWalk walk(archive, scanned, word, false);
    // Any end other than done yields an empty string.
    return walk.run(walked) == WalkEnd::done ? walked.lines.lines : std::string();
}

SearchedArchive search_one(const std::string& name, const std::string& word) {
    ScanSink quiet;
    SearchRun run({ListedArchive{name, name}}, word, quiet);
    const ArchiveFound found = *run.find_in();
    // Lines are walked only when the scan opened the archive; otherwise they stay empty.
    const std::string lines = found.scan.opened ? walked_lines(name, found.scan.stamp, word) : std::string();
    return SearchedArchive{found.scan.opened, found.scan.count, lines, run.keyword_shown()};
}
