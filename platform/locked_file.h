// A new file that its writer holds locked for as long as the file exists
// (flock on POSIX, LockFileEx on Windows), so that another run can tell the
// leftover of a program that was killed from a file still being written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What lies at a path that a new file is to replace.
struct EarlierFile {
    bool exists = false;
    // Nothing there, or a regular file that its owner may write (the mode
    // bits, not access(), which says yes to root; on Windows, without the
    // read-only attribute). A link, a folder or a device never is.
    bool replaceable = false;
    unsigned mode = 0;   // the permission bits to keep, on POSIX
};
EarlierFile earlier_file(const std::string& path);

class LockedFile {
public:
    LockedFile() = default;
    ~LockedFile() { close(); }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    enum class Created { created, taken, failed };
    // Creates the file `path`, which must not exist, and locks it. `taken`
    // when a file of that name is there, or when another program's clean-up
    // removed the new file before the lock was had: try another name.
    Created create(const std::string& path);
    bool is_open() const { return handle_ != CLOSED; }
    // False when the data could not be written whole.
    bool write(const char* data, size_t size);
    // Gives the file the earlier file's permission bits and puts it on
    // disk. The lock is kept, and so is the file open, until close().
    bool finish(const EarlierFile& earlier);
    void close();

private:
    static constexpr intptr_t CLOSED = -1;
    intptr_t handle_ = CLOSED;   // a descriptor on POSIX, a HANDLE on Windows
    intptr_t lock_ = CLOSED;     // on POSIX, a second descriptor for the lock
};

// The names in the folder (without "." and ".."); empty when it cannot be
// read.
std::vector<std::string> names_in_folder(const std::string& folder);

// Removes the file at `path` when it is the user's own regular file and no
// program holds its lock: its writer ended without removing it. Another
// user's file is never touched, even by root.
void remove_if_abandoned(const std::string& path);

// Removes the file; safe in a signal handler on POSIX (the path is not
// copied).
void remove_file_at_once(const char* path);

// Lets a file size limit show as a failed write (SIGXFSZ ignored) instead of
// ending the program in the middle of one. Windows has no such limit.
void let_size_limit_fail_writes();
