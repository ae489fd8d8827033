// The archives of a search scanned by two threads: the search's own, which
// takes the scans in the listing's order, and a helper that opens and scans
// the next archives ahead while the screen shows the current one. What the
// user sees is as with one thread: the results come in the listing's order,
// the archives are opened in that order, one after the other, and after one
// that cannot be opened nothing more is opened until the next scan is asked
// for, so that the failure can be told first.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/archive_scan.h"
#include "engine/scan_sink.h"

class ScanAhead {
public:
    // Starts on the archives (their names as the system spells them), in
    // this order, for the word, telling the sink of what it meets; each
    // scan keeps where its matched lines begin when they are no more than
    // `placed`.
    ScanAhead(std::vector<std::string> archives, const std::string& word, ScanSink& sink,
              WordSpelling spelling = WordSpelling::cp850, size_t placed = 0);
    // Waits for the helper's current scan to end and stops it.
    ~ScanAhead();
    ScanAhead(const ScanAhead&) = delete;
    ScanAhead& operator=(const ScanAhead&) = delete;

    // The scan of the next archive of the list. While it is not ready, the
    // search's thread scans archives further on itself; progress is reported
    // only during the scan of the archive that is taken next.
    ArchiveScan next();

private:
    ArchiveScan take();
    void go_on();
    bool work(std::unique_lock<std::mutex>& lock, bool own);
    void run();

    std::vector<std::string> archives_;
    SearchWord word_;
    ScanSink& sink_;
    size_t placed_;
    ArchiveScanner own_scanner_;
    ArchiveScanner helper_scanner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::optional<ArchiveScan>> done_;   // scans not yet taken
    size_t next_open_ = 0;                           // the next archive to open
    size_t next_taken_ = 0;                          // the next archive whose scan the search takes
    bool held_ = false;                              // an archive could not be opened, and is not yet told
    size_t held_at_ = 0;                             // which one
    bool stop_ = false;
    std::thread helper_;
};
