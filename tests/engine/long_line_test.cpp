// Lines longer than the scan's read block, and archives that change while
// they are scanned.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/archive_scan.h"
#include "engine/search_run.h"
#include "tests/engine/engine_test.h"
#include "tests/engine/scan_reference.h"

namespace {

// A field of /proc/self/status, in KiB.
long status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, key.size(), key) == 0) return std::stol(line.substr(key.size()));
    }
    return -1;
}

// Runs the body in a child process that is stopped after `seconds`; true
// when the body returned true.
template <typename Body>
bool in_child(unsigned seconds, Body body) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(seconds);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}   // namespace

using LongLineTest = FolderTest;

// Every piece is put in the middle of a line that starts one block earlier,
// or at the start of the line after it, with the block's end falling at each
// of its bytes: the word across the block's end, the line end's CR and LF
// split by it, a prefix running over it. What is found is what a scan line
// by line finds, matched lines longer than SHOWN_LINE cut to it.
TEST_F(LongLineTest, PiecesAcrossABlockEndAreJudgedAsInOneLine) {
    const std::string pieces[] = {"xNeEdLEx\r\n", "|   +---needle-\r\n", "ab needle\r\r\n", "\r\n",
                                  "needle\n|   -\r\n"};
    const std::string words[] = {"needle", "E", "-", "e\r", "x\r"};
    const size_t boundary = 2 * SCAN_BLOCK;
    for (const std::string& piece : pieces) {
        for (size_t split = 0; split <= piece.size(); ++split) {
            for (const bool new_line : {false, true}) {
                const std::string head = new_line ? "\r\n" : "";
                std::string archive = "|   " + std::string(boundary - 4 - head.size() - split, 'y') + head + piece;
                archive += "|   after needle\r\n|   unfinished needle";
                write_file("a.txt", archive);
                for (const std::string& typed : words) {
                    const ReferenceScan expected = reference_scan(archive, typed);
                    const std::string where = "piece " + piece + " split " + std::to_string(split) + " word " + typed;
                    const SearchedArchive found = search_one("a.txt", typed);
                    ASSERT_EQ(found.count, expected.count) << where;
                    ASSERT_EQ(found.lines, expected.lines) << where;
                }
            }
        }
    }
}

// A line of 40 MiB, without and with its line end, scanned in a process of
// its own: the word at its very end is found, and the process's peak
// resident memory grows by far less than the line's length.
TEST_F(LongLineTest, MemoryStaysBoundedWhateverTheLineLength) {
    constexpr size_t LENGTH = 40u << 20;
    {
        std::ofstream out(folder + "/long.txt", std::ios::binary);
        const std::string chunk(1 << 20, 'y');
        out << "|   ";
        for (size_t written = 0; written < LENGTH; written += chunk.size()) out << chunk;
        out << "Needle";
    }
    for (const bool ended : {false, true}) {
        if (ended) std::ofstream(folder + "/long.txt", std::ios::binary | std::ios::app) << "\r\n";
        const bool bounded = in_child(20, [&] {
            std::ofstream("/proc/self/clear_refs") << "5";   // the peak starts again from here
            const long before = status_kib("VmRSS");
            ArchiveScanner scanner;
            ArchiveFile file("long.txt");
            MatchedLines matched;
            const ArchiveScan scan = scanner.scan(file, SearchWord("needle"), nullptr, &matched);
            const long growth = status_kib("VmHWM") - before;
            std::fprintf(stderr, "line end %d: peak grew by %ld KiB\n", ended ? 1 : 0, growth);
            return growth < 8 * 1024 && scan.count == 1 && matched.lines == std::string(SHOWN_LINE, 'y') + ":";
        });
        EXPECT_TRUE(bounded) << (ended ? "with" : "without") << " a line end";
    }
}

// An archive that another process keeps appending to is scanned up to the
// size it had when it was opened; the scan runs in a child stopped after a
// few seconds, so that one that never ends fails instead of hanging.
TEST_F(LongLineTest, AGrowingArchiveIsScannedUpToItsSizeAtOpening) {
    std::string start;
    for (int i = 0; i < 20000; ++i) start += "|   needle " + std::to_string(i) + "\r\n";
    write_file("grow.txt", start);
    std::ofstream more(folder + "/grow.txt", std::ios::binary | std::ios::app);
    const std::string chunk = std::string(4000, 'x') + " needle\r\n";
    ArchiveFile file("grow.txt");   // opened before anything is appended
    const pid_t child = fork();
    if (child == 0) {
        alarm(5);
        struct stat grown {};   // the file grows past a few blocks first
        while (stat("grow.txt", &grown) == 0 && static_cast<size_t>(grown.st_size) < start.size() + 3 * SCAN_BLOCK)
            usleep(1000);
        ArchiveScanner scanner;
        const ArchiveScan scan = scanner.scan(file, SearchWord("needle"));
        _exit(scan.count == 20000 ? 0 : 1);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        more << chunk << std::flush;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
