// A file open for reading, closed when it goes out of scope: the one place
// where the program's readers open a file and read blocks from it.
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <string>

class InputFile {
public:
    enum class Kind { any, regular_only };

    // Opens the path for reading. With regular_only, anything but a regular
    // file (a folder, a device, a pipe) counts as not opened, and the file is
    // read up to the size it had when it was opened: one that another program
    // keeps appending to still comes to an end.
    explicit InputFile(const std::string& path, Kind kind = Kind::any);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool is_open() const { return fd_ >= 0; }
    // Reads up to size bytes into out: how many, 0 at the end of the file,
    // -1 on a read error (or when the file is not open).
    long read_some(char* out, size_t size);
    // A regular file's size, and all that fstat told of it, when it was
    // opened.
    long long size_at_open() const { return status_at_open_.st_size; }
    const struct stat& status_at_open() const { return status_at_open_; }

private:
    int fd_;
    long long left_ = -1;   // the bytes left up to the size at opening; -1 for no limit
    struct stat status_at_open_ {};
};
