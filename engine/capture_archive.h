// A folder captured into an archive: the capture of the current folder's
// tree saved as NAME.txt in the catalogue (engine/medium_name.h holds the
// rules for NAME).
// The menu's creation screen and the command line's --archive both use it.
#pragma once
#include <string>

#include "engine/archive_format.h"
#include "text/result.h"

class ProgressSink;
class Shell;

// How a capture ended, whether or not it was saved.
struct CaptureReport {
    // Folders of the tree that could not be read, and so stand in the
    // archive with nothing (or less than they hold) under them.
    int unreadable_folders = 0;
    // What the interpreter said while capturing and cleaning up, for the
    // console.
    std::string messages;
};

struct CaptureFailure {
    ArchiveFailure why = ArchiveFailure::no_capture;
    std::string messages;   // as in CaptureReport
};

// Captures the current folder's tree ("tree /f /a" into drive C:) and saves
// it as the archive `file_name` (code page 850, ".txt" included) in the
// catalogue folder; the capture is removed however it ends, and a capture
// that could not be written whole (a full disk) saves nothing. Each line
// captured is a step told to `progress`, when given.
Result<CaptureReport, CaptureFailure> capture_archive(const Shell& shell, const std::string& file_name,
                                                      const std::string& catalogue, ProgressSink* progress = nullptr);
