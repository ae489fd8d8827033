#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "engine/archive_scan.h"
#include "tests/engine/engine_test.h"

namespace {

using ShortReadTest = FolderTest;

// Cuts the archive to `size` bytes after the scan's first block.
class CuttingSink : public ScanSink {
public:
    CuttingSink(std::string path, long long size) : path_(std::move(path)), size_(size) {}
    void progress() override {
        if (cut_) return;
        cut_ = true;
        std::filesystem::resize_file(path_, static_cast<std::uintmax_t>(size_));
    }

private:
    std::string path_;
    long long size_;
    bool cut_ = false;
};

// An archive cut while it is scanned is not taken for one that ends there:
// the scan says it was not read whole. An archive read to its end, one that
// grows meanwhile among them, was.
TEST_F(ShortReadTest, AnArchiveCutDuringTheScanIsNotReadWhole) {
    // Longer than the first 64 KiB, which are read at once to tell the
    // listing's encoding and shape.
    constexpr int LINES = 5000;
    std::string archive = ".\r\n";
    for (int i = 0; i < LINES; ++i) archive += "|   voce" + std::to_string(i) + ".txt\r\n";
    write_file("a.txt", archive);
    const struct {
        long long cut_to;
        bool whole;
    } cases[] = {{0, false},
                 {64, false},
                 {static_cast<long long>(archive.size()), true},
                 {static_cast<long long>(archive.size()) + 10, true}};
    for (const auto& c : cases) {
        write_file("a.txt", archive);
        ArchiveScanner scanner(64);
        ArchiveFile file("a.txt");
        CuttingSink sink("a.txt", c.cut_to);
        const ArchiveScan scan = scanner.scan(file, SearchWord("voce"), &sink);
        EXPECT_EQ(scan.read_whole, c.whole) << "cut to " << c.cut_to;
        EXPECT_EQ(scan.count == LINES, c.whole) << "cut to " << c.cut_to;
    }
}

}   // namespace
