#include "tests/engine/engine_test.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/search_run.h"

void FolderTest::SetUp() {
    start_folder_ = std::filesystem::current_path();
    char pattern[] = "/tmp/ombrev-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    std::filesystem::current_path(folder);
}

void FolderTest::TearDown() {
    std::filesystem::current_path(start_folder_);
    std::error_code ignored;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(folder, ignored);
}

void FolderTest::write_file(const std::string& name, const std::string& content) const {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out << content;
}

SearchedArchive search_one(const std::string& name, const std::string& word) {
    ScanSink quiet;
    SearchRun run({ListedArchive{name, name}}, word, quiet);
    const ArchiveFound found = *run.find_in();
    return SearchedArchive{found.scan.opened, found.scan.count, found.scan.lines, run.keyword_shown()};
}
