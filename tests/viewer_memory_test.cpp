#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <new>
#include <string>

#include "screen/keys.h"
#include "tests/child_report.h"
#include "tests/console_fixture.h"

namespace {

// `run` (the search screen) in the caller's child, within 24 MiB more
// address space than it had: what `report` tells afterwards, or why it could
// not go on.
template <typename Run, typename Report>
std::string within_limit(Run run, Report report) {
    const rlimit limit{static_cast<rlim_t>(status_bytes("VmSize:") + (24 << 20)), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return "no limit";
    try {
        run();
    } catch (const std::bad_alloc&) {
        return "out of memory";
    }
    return report();
}

using ViewerMemoryTest = ConsoleTest;

// Forty media of 20,000 hits each (800,000 hits, whose lines and paths take
// well over the limit): the search and the viewer, paging through every
// medium's first sub-pages in the entries and in the paths, stay within
// 24 MiB more than the process had before. The limit is on the address
// space of a child process, which AddressSanitizer's reservations rule out.
TEST_F(ViewerMemoryTest, PagingThroughManyMediaAndSubPagesKeepsMemoryFlat) {
#ifdef OMBREV_SANITIZED
    GTEST_SKIP() << "no address-space limit under a sanitizer";
#endif
    constexpr int MEDIA = 40;
    std::string archive = "C:.\r\n";
    for (int folder = 0; folder < 100; ++folder) {
        archive += "+---cartella help " + std::to_string(folder) + "\r\n";
        for (int file = 0; file < 199; ++file) archive += "|       help " + std::to_string(file) + ".txt\r\n";
    }
    for (int m = 0; m < MEDIA; ++m) write_file("m" + std::to_string(100 + m) + ".txt", archive);
    type("help");
    keys({keycode::enter, keycode::enter});
    for (const bool paths : {false, true}) {
        if (paths) keys({'p'});
        for (int m = 0; m < MEDIA; ++m) {
            keys({keycode::prefix_extended, keycode::right, keycode::prefix_extended, keycode::right});
            keys({keycode::prefix_extended, paths ? keycode::page_up : keycode::page_down});
        }
    }
    keys({keycode::esc});
    const std::string report = report_from_child([this] {
        return within_limit([this] { search_screen(); },
                            [this] {
                                return "media " + std::to_string(list_res.size()) + ", " + text_at(60, 5, 15) + ", " +
                                       text_at(4, 7, 15);
                            });
    });
    EXPECT_EQ(report, "media 40, Supporto 40/40 , cartella help 0");
}

}   // namespace

namespace {

// One medium of five million hits, in fifty folders: the search, entering
// both views and paging through them stay within the same 24 MiB, however
// many sub-pages the medium has.
TEST_F(ViewerMemoryTest, OneMediumOfMillionsOfHitsKeepsMemoryFlat) {
#ifdef OMBREV_SANITIZED
    GTEST_SKIP() << "no address-space limit under a sanitizer";
#endif
    {
        std::ofstream archive("huge.txt", std::ios::binary);
        archive << "C:.\r\n";
        std::string folder;
        for (int file = 0; file < 100000; ++file) folder += "|       x\r\n";
        for (int f = 0; f < 50; ++f) archive << "+---cartella " << f << "\r\n" << folder;
    }
    type("x");
    keys({keycode::enter, keycode::enter, keycode::prefix_extended, keycode::right, 'p'});
    keys({keycode::prefix_extended, keycode::right, keycode::prefix_extended, keycode::right, keycode::esc});
    const std::string report = report_from_child([this] {
        return within_limit(
            [this] { search_screen(); },
            [this] { return "hits " + std::to_string(list_res.at(0).trovate) + ", " + text_at(4, 7, 12); });
    });
    EXPECT_EQ(report, "hits 5000000, cartella 0/x");
}

}   // namespace
