// Archive creation from the command line, without the screen.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "engine/capture_archive.h"
#include "text/progress_sink.h"
#include "text/result.h"

class Shell;

// The medium's name given on the command line (UTF-8) in code page 850,
// or why the menu's name rules refuse it.
Result<std::string, std::string> archive_name(const std::string& argument);

// Why an archive was not made, for a message.
const char* capture_failure(ArchiveFailure why);

// While a capture runs, the sink of its progress, a step for each line
// listed: after a second, the lines listed so far on a terminal's standard
// error `err`, redrawn in place by a thread of its own, and blanked at the
// end.
class CaptureProgress : public ProgressSink {
public:
    explicit CaptureProgress(FILE* err);
    ~CaptureProgress() override;
    CaptureProgress(const CaptureProgress&) = delete;
    CaptureProgress& operator=(const CaptureProgress&) = delete;

    // On the capture's thread; the watcher reads the count.
    void progress() override { lines_.fetch_add(1, std::memory_order_relaxed); }

private:
    void watch();

    FILE* err_;
    std::atomic<unsigned long long> lines_{0};
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread watcher_;
};

// capture_archive, showing its progress on err as command_archive does; the
// progress line is blanked before it returns.
Result<CaptureReport, CaptureFailure> capture_with_progress(const Shell& shell, const std::string& file_name,
                                                            const std::string& catalogue, CaptureWork work, FILE* err);

// Creates NAME.txt in the current folder (the catalogue) from the tree of
// `folder`, as the menu's creation does: the same name rules (given in
// UTF-8), capture, and safe replacement. Prints how many lines were written
// and returns 0, or tells why not on err and returns 2. While a capture
// takes longer than a second, a progress line goes to err when it is a
// terminal; it is blanked when the capture ends.
int command_archive(const std::string& name, const std::string& folder, FILE* out, FILE* err);

// Blanks the progress line when it shows, for an abnormal end (a signal,
// Ctrl+C): async-signal-safe.
void capture_progress_blank();
