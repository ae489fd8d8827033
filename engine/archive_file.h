// An archive file as the scan reads it.
#pragma once
#include <string>

#include "engine/hit_paths.h"
#include "text/input_file.h"

// An archive (its name as the system spells it, relative to the current
// folder), open for reading. Anything but a regular file counts as not
// opened; it is read up to the size it had when it was opened.
class ArchiveFile : public InputFile {
public:
    explicit ArchiveFile(const std::string& name) : InputFile(name, Kind::regular_only) {}
    // What the archive was when it was opened, to know later whether the
    // offsets of a scan still hold.
    ArchiveStamp stamp() const { return stamp_at_open(); }
};
