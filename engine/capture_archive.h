// A folder captured into an archive: the medium's name rules, and the
// capture of the current folder's tree saved as NAME.txt in the catalogue.
// The menu's creation screen and the command line's --archive both use it.
#pragma once
#include <cstddef>
#include <string>

#include "engine/archive_format.h"
#include "text/result.h"

// The longest name of a medium, without ".txt".
constexpr size_t NAME_LENGTH = 8;

// 1 when the character may stand in an archive name, 0 when it may not.
int check_char(char ch);

// Whether every character of the name (UTF-8, as the system spells it) can
// be typed in the menu's name field: code page 850 has it, check_char takes
// it, and it is no control character. Says nothing of the name's length.
bool typable_in_name(const std::string& utf8);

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
// that could not be written whole (a full disk) saves nothing.
Result<CaptureReport, CaptureFailure> capture_archive(const std::string& file_name, const std::string& catalogue);
