// The command line's search keeps the records of the media it scans ahead
// within the memory it counts for them, however long the records are.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "cli/command_search.h"
#include "tests/child_report.h"
#include "tests/console_fixture.h"

namespace {

using SearchMemoryTest = ConsoleTest;

// Twelve media of a hundred records of about 245 KB each (paths 958 folders
// deep, of 255-byte names), written to /dev/null: the records held for the
// media scanned ahead take the memory they are counted for, 16 MiB beyond
// each medium's own 256 KiB, and the peak grows by less than 48 MiB. Counted
// as 64 KiB each, such records had taken about 100 MiB.
TEST_F(SearchMemoryTest, LongRecordsHeldAheadTakeTheMemoryCounted) {
#ifdef OMBREV_SANITIZED
    GTEST_SKIP() << "a sanitizer's memory would be measured too";
#endif
    std::string archive = "D:.\r\n";
    for (size_t depth = 0; depth < 958; ++depth)
        archive +=
            std::string(4 * depth, ' ') + "\\---" + std::to_string(1000 + depth) + std::string(251, 'n') + "\r\n";
    for (int file = 0; file < 100; ++file)
        archive += std::string(4 * 959, ' ') + "foto " + std::to_string(file) + "\r\n";
    for (int medium = 10; medium < 22; ++medium) write_file("m" + std::to_string(medium) + ".txt", archive);
    const std::string report = report_from_child([] {
        // The peak resident memory from here on (reset to what is resident now).
        std::ofstream("/proc/self/clear_refs") << "5";
        const long long before = status_bytes("VmHWM:");
        FILE* out = std::fopen("/dev/null", "w");
        const int status = command_search("foto", SearchOutput{}, out, stderr);
        std::fclose(out);
        const long long grown = status_bytes("VmHWM:") - before;
        return "status " + std::to_string(status) +
               (grown < (48LL << 20) ? ", within" : ", grew by " + std::to_string(grown >> 20) + " MiB");
    });
    EXPECT_EQ(report, "status 0, within");
}

}   // namespace
