// Writing an archive safely: the content goes to a hidden temporary file in
// the catalogue folder, which takes the archive's name only when it is
// complete and on disk. A failed or interrupted creation therefore never
// leaves a half-written archive, nor damages an earlier one of that name.
//
// The temporary file, ".NAME.txt.PID.N.tmp" (".NAME.ombrev.PID.N.tmp" for
// a medium's record, engine/medium_record.h), stays locked by the program
// writing it for as long as it exists, so that a later run can tell
// the leftovers of a killed run from the work of a program still alive.
#pragma once
#include <cstddef>
#include <string>

#include "platform/locked_file.h"

class ArchiveWriter {
public:
    // Creates the temporary file for the archive `file_name` (a UTF-8 name)
    // in `folder`. An empty name, an unknown (empty) folder, a folder that
    // cannot be written, or an existing NAME that may not be replaced (not a
    // regular file, a symbolic link, or without the owner's write bit)
    // leaves the writer closed.
    ArchiveWriter(const std::string& folder, const std::string& file_name);
    // Removes the temporary file unless commit() succeeded.
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    bool is_open() const { return file_.is_open(); }
    // False when the data could not be written whole.
    bool write(const char* data, size_t size);
    // Syncs the temporary file and renames it over the archive (on POSIX
    // with the mode bits of the archive it replaces). False when anything failed;
    // the temporary file is then gone and the archive, if there was one,
    // untouched.
    bool commit();

private:
    LockedFile::Created create_temporary(const std::string& candidate);
    void discard();

    std::string path_;
    std::string temporary_;
    LockedFile file_;
};

// Removes the temporary file of an archive being written, if there is one.
// Async-signal-safe: the program's signal handler calls it.
void pending_archive_remove();

// Called once at start, for the catalogue folder: removes the partial
// archives of runs that ended without removing them (no program holds their
// lock any more), leaving alone those of a program still writing; and lets
// a file size limit show as a failed write (SIGXFSZ ignored), which the
// creation reports, instead of ending the program in the middle of one.
void prepare_archive_writing(const std::string& folder);
