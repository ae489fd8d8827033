// A folder captured into an archive: the capture of the current folder's
// tree saved as NAME.txt in the catalogue (engine/medium_name.h holds the
// rules for NAME), with the medium's record beside it
// (engine/medium_record.h), and compared, when asked, with the archive it
// replaces.
// The menu's creation screen and the command line's --archive, --update
// and --changes all use it.
#pragma once
#include <optional>
#include <string>

#include "engine/archive_format.h"
#include "engine/listing_changes.h"
#include "text/result.h"

class ProgressSink;
class Shell;

// What a capture does besides capturing.
struct CaptureWork {
    ProgressSink* progress = nullptr;   // told each line captured, when given; a stop it asks for saves nothing
    bool compare = false;               // compares the capture with the archive there now
    ChangeSink* changes = nullptr;      // then told each entry that differs, when given
    bool save = true;                   // saves the capture as the archive, and its record
};

// How a capture ended, whether or not it was saved.
struct CaptureReport {
    // Folders of the tree that could not be read, and so stand in the
    // archive with nothing (or less than they hold) under them.
    int unreadable_folders = 0;
    // What the interpreter said while capturing and cleaning up, for the
    // console.
    std::string messages;
    // The entries added and removed since the archive there was made; none
    // when no comparison was asked for, or the archive could not be read.
    std::optional<Changes> changes;
    // Whether the medium's record was saved beside the archive.
    bool recorded = false;
};

struct CaptureFailure {
    ArchiveFailure why = ArchiveFailure::no_capture;
    std::string messages;   // as in CaptureReport
};

// Captures the current folder's tree ("tree /f /a" into drive C:) and saves
// it as the archive `file_name` (code page 850, ".txt" included) in the
// catalogue folder, then the record of the folder captured (where it lies,
// and when); the capture is removed however it ends, and a capture that
// could not be written whole (a full disk) saves nothing.
Result<CaptureReport, CaptureFailure> capture_archive(const Shell& shell, const std::string& file_name,
                                                      const std::string& catalogue, const CaptureWork& work = {});
