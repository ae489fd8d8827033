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
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/archive_scan.h"
#include "engine/scan_sink.h"

// What a search makes of an archive's scan on the thread that scanned it,
// while the other thread goes on with the next archive: text ready to be
// written (in pieces, in order), and how many of the archive's hits it
// holds (its first ones). The search's own thread does the rest when the
// text is not whole.
struct FollowedUp {
    std::vector<std::string> text;
    size_t hits = 0;
    bool whole = false;
};

// The work that goes along with one archive's scan on its thread: it takes
// the scan's matched lines and blocks as they come (as a MatchSink), then
// makes what the search's own thread is handed.
class FollowingScan : public MatchSink {
public:
    virtual FollowedUp follow(const ArchiveScan& scan) = 0;
};

// Makes that work for each archive. Called on both threads at once, for two
// archives: it keeps nothing between calls.
class ScanFollowUp {
public:
    virtual ~ScanFollowUp() = default;
    virtual std::unique_ptr<FollowingScan> start(const std::string& archive) const = 0;
};

// An archive's scan, and what the follow-up made of it (nothing without one).
struct ScanDone {
    ArchiveScan scan;
    FollowedUp followed;
};

class ScanAhead {
public:
    // Starts on the archives (their names as the system spells them), in
    // this order, for the word, telling the sink of what it meets; each
    // scan keeps where its matched lines begin when they are no more than
    // `placed`; with a follow-up, each scan is followed up on its thread.
    ScanAhead(std::vector<std::string> archives, const std::string& word, ScanSink& sink,
              WordSpelling spelling = WordSpelling::cp850, size_t placed = 0, const ScanFollowUp* follow_up = nullptr);
    // Waits for the helper's current scan to end and stops it.
    ~ScanAhead();
    ScanAhead(const ScanAhead&) = delete;
    ScanAhead& operator=(const ScanAhead&) = delete;

    // The scan of the next archive of the list. While it is not ready, the
    // search's thread scans archives further on itself; progress is reported
    // only during the scan of the archive that is taken next.
    ScanDone next();

private:
    ScanDone take();
    void go_on();
    bool work(std::unique_lock<std::mutex>& lock, bool own);
    void run();

    std::vector<std::string> archives_;
    SearchWord word_;
    ScanSink& sink_;
    size_t placed_;
    const ScanFollowUp* follow_up_;
    size_t ahead_;   // archives done ahead of the one the search takes, at most
    ArchiveScanner own_scanner_;
    ArchiveScanner helper_scanner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::optional<ScanDone>> done_;   // scans not yet taken
    size_t next_open_ = 0;                        // the next archive to open
    size_t next_taken_ = 0;                       // the next archive whose scan the search takes
    bool held_ = false;                           // an archive could not be opened, and is not yet told
    size_t held_at_ = 0;                          // which one
    bool stop_ = false;
    std::thread helper_;
};
