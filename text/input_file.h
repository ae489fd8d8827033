// A file open for reading, closed when it goes out of scope: the one place
// where the program's readers open a file and read blocks from it.
#pragma once
#include <cstddef>
#include <string>

#include "platform/files.h"

class InputFile {
public:
    enum class Kind { any, regular_only };

    // Opens the path for reading. With regular_only, anything but a regular
    // file (a folder, a device, a pipe) counts as not opened, and the file is
    // read up to the size it had when it was opened: one that another program
    // keeps appending to still comes to an end.
    explicit InputFile(const std::string& path, Kind kind = Kind::any);

    bool is_open() const { return file_.is_open(); }
    // Reads up to size bytes into out: how many, 0 at the end of the file,
    // -1 on a read error (or when the file is not open).
    long read_some(char* out, size_t size);
    // Goes on reading from the byte `offset` of a regular file opened with
    // regular_only; false when the file cannot be positioned there.
    bool seek(long long offset);
    // A regular file's size, and its stamp, when it was opened.
    long long size_at_open() const { return file_.stamp().size; }
    const FileStamp& stamp_at_open() const { return file_.stamp(); }

private:
    ReadableFile file_;
    long long left_ = -1;   // the bytes left up to the size at opening; -1 for no limit
};
