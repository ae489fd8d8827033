/*
 * Creates an archive from the command line: command_archive checks the name, takes the current
 * folder as the catalogue, makes drive C and a Shell on it, enters the folder to capture, runs the
 * capture through capture_with_progress, then removes drive C, returns to the catalogue and
 * reports the archive's line count. CaptureProgress is fed on the capture's thread through an
 * atomic counter, while a watcher thread, started only when err is a terminal, redraws the
 * progress line. progress_length is shared with capture_progress_blank, so a signal handler can
 * blank the line with write_to_error alone.
 */
#include "cli/command_archive.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "cli/output_filter.h"
#include "engine/archive_writer.h"
#include "engine/capture_archive.h"
#include "engine/count_file.h"
#include "engine/medium_name.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/signals.h"
#include "shell/drive_c.h"
#include "shell/shell.h"
#include "text/cp850.h"
#include "text/progress_sink.h"

// Emptiness and typability are checked on the UTF-8 argument, but the length on the code page 850
// text, so a character of two UTF-8 bytes, such as é, counts once against NAME_LENGTH.
Result<std::string, std::string> archive_name(const std::string& argument) {
    using Name = Result<std::string, std::string>;
    const std::string name = typed_to_cp850(argument);
    if (argument.empty()) return Name::failed("the archive's name is empty");
    if (!typable_in_name(argument)) {
        return Name::failed(
            "the archive's name may not hold a blank, a control character, a character that code page 850 "
            "lacks, nor any of \\ / * : ? < > \" | .");
    }
    if (name.size() > NAME_LENGTH) return Name::failed("the archive's name has more than 8 characters");
    return name;
}

namespace {

// How long the progress line on standard error is while it shows (0 when
// it does not). At file level for capture_progress_blank, which the
// abnormal end's signal handler (ending/ending.h, registered by main with
// at_abnormal_end) calls to blank the line.
std::atomic<size_t> progress_length{0};

// Blanks, with spaces, which a terminal and a console alike understand.
constexpr char BLANKS[] = "                                                                ";

}   // namespace

const char* capture_failure(ArchiveFailure why) {
    switch (why) {
    case ArchiveFailure::no_capture:
        return "cannot read the folder's capture";
    case ArchiveFailure::no_archive:
        return "cannot create the archive (a full disk, a catalogue folder that cannot be written, or an "
               "archive of that name that may not be replaced)";
    case ArchiveFailure::no_first_line:
    case ArchiveFailure::no_second_line:
        return "the folder's capture is incomplete";
    }
    // Reached only by a value outside the four enumerators.
    return "";
}

// Without a terminal no thread starts, watcher_ stays unjoinable and the destructor does nothing.
CaptureProgress::CaptureProgress(FILE* err) : err_(err) {
    if (is_terminal(err)) watcher_ = std::thread(&CaptureProgress::watch, this);
}

CaptureProgress::~CaptureProgress() {
    if (!watcher_.joinable()) return;
    {
        // done_ is set under the mutex so that the watcher's wait predicate cannot miss it between
        // its check and its sleep.
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    ended_.notify_all();
    watcher_.join();
    // exchange(0) clears the shared length, so a later capture_progress_blank finds nothing to
    // blank; %*s writes that many spaces over the line.
    if (const size_t length = progress_length.exchange(0); length > 0) {
        std::fprintf(err_, "\r%*s\r", static_cast<int>(length), "");
        std::fflush(err_);
    }
}

void CaptureProgress::watch() {
    // The lock is held while printing and released only inside wait_for; the first one-second wait
    // returns at once once done_ is set, so a capture shorter than a second prints nothing.
    std::unique_lock lock(mutex_);
    if (ended_.wait_for(lock, std::chrono::seconds(1), [this] { return done_; })) return;
    do {
        const std::string line =
            "ombrev: " + std::to_string(lines_.load(std::memory_order_relaxed)) + " entries listed so far";
        std::fprintf(err_, "\r%s", line.c_str());
        std::fflush(err_);
        // Stored after the line is printed, so a blank covers all of it.
        progress_length.store(line.size());
    } while (!ended_.wait_for(lock, std::chrono::milliseconds(250), [this] { return done_; }));
}

Result<CaptureReport, CaptureFailure> capture_with_progress(const Shell& shell, const std::string& file_name,
                                                            const std::string& catalogue, CaptureWork work, FILE* err) {
    // The destructor of progress runs before the result reaches the caller, so the line is already
    // blanked then.
    CaptureProgress progress(err);
    work.progress = &progress;
    return capture_archive(shell, file_name, catalogue, work);
}

void capture_progress_blank() {
    // Clamped to the 64 blanks so the pointer stays inside BLANKS: a length of 40 starts at offset
    // 24 and writes the last 40 spaces.
    const size_t length = std::min(progress_length.exchange(0), sizeof BLANKS - 1);
    if (length == 0) return;
    write_to_error("\r");
    write_to_error(BLANKS + (sizeof BLANKS - 1 - length));
    write_to_error("\r");
}

int command_archive(const std::string& name, const std::string& folder, FILE* out, FILE* err) {
    const Result<std::string, std::string> medium = archive_name(name);
    if (!medium.ok()) {
        write_text(err, "ombrev: " + medium.why() + "\n");
        return 2;
    }
    // Taken before change_folder moves into the captured folder: the archive and its count are
    // resolved against this folder.
    const PathAnswer cwd = current_folder();
    if (cwd.path.empty()) {
        write_text(err, "ombrev: cannot tell the catalogue folder: " + cwd.why + "\n");
        return 2;
    }
    const std::string catalogue = cwd.path;
    const Result<DriveC, std::string> made = drive_c_create();
    if (!made.ok()) {
        write_text(err, "ombrev: " + shown_safely(made.why()) + "\n");
        return 2;
    }
    const Shell shell(made.value());
    prepare_archive_writing(catalogue);
    if (const Refusal entered = change_folder(folder); !entered.done()) {
        write_text(err, "ombrev: cannot enter " + shown_safely(folder) + ": " + entered.why + "\n");
        // Drive C is removed on every path after it was made, here and after the capture.
        drive_c_remove();
        return 2;
    }
    const std::string file_name = medium.value() + ".txt";
    const Result<CaptureReport, CaptureFailure> captured =
        capture_with_progress(shell, file_name, catalogue, CaptureWork{}, err);
    drive_c_remove();
    // The archive's name is relative to the catalogue, so its lines are counted only when the
    // return succeeded; otherwise 0 is reported.
    const bool back = change_folder(catalogue).done();
    if (!captured.ok()) {
        write_text(err, "ombrev: " + cp850_to_utf8(file_name) + ": " + capture_failure(captured.why().why) + "\n");
        return 2;
    }
    if (const int unreadable = captured.value().unreadable_folders; unreadable > 0) {
        std::fprintf(err, "ombrev: %d folders could not be read: they stand empty in the archive\n", unreadable);
    }
    const std::string archive = cp850_to_utf8(file_name);
    if (!captured.value().recorded) {
        write_text(err, "ombrev: " + archive + " was saved, but the record of its medium (" +
                            cp850_to_utf8(medium.value()) + ".ombrev) could not be\n");
        return 2;
    }
    const int lines = back ? CountFile(archive) : 0;
    // The fflush and ferror checks turn a full disk or a closed pipe into status 2 rather than a
    // silent 0.
    if (write_text(out, archive + ": " + std::to_string(lines) + " lines\n") && std::fflush(out) == 0 &&
        !std::ferror(out)) {
        return 0;
    }
    // The archive stands all the same: say so, unless the reader has gone.
    if (!reader_gone(errno)) {
        write_text(err, "ombrev: " + archive +
                            " was saved, but the report could not be written: " + std::strerror(errno) + "\n");
    }
    return 2;
}
