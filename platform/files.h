// Files by path and open files, on every system the program is built for.
// Paths are UTF-8 (platform/folders.h says why).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/folders.h"

// Which file a path named, and as it was: a file put in its place, or one
// changed in any way (even to the same size and modification time, which a
// program can set back), has another. On POSIX the device and inode, size,
// modification and status-change times; on Windows the volume's serial
// number and the file index, size and last write time (twice, as Windows
// keeps no status-change time that a program cannot set).
struct FileStamp {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long mtime_ns = 0;
    long long ctime_ns = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file `path` names now (links followed); none when it
// cannot be had.
std::optional<FileStamp> file_stamp(const std::string& path);

// A file open for reading, closed when it goes out of scope.
class ReadableFile {
public:
    // Opens the path for reading. With `regular_only`, anything but a
    // regular file (a folder, a device, a pipe) counts as not opened, and
    // the stamp is taken as the file is opened.
    ReadableFile(const std::string& path, bool regular_only);
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    bool is_open() const { return handle_ != CLOSED; }
    // Reads up to size bytes into out: how many, 0 at the end of the file,
    // -1 on a read error.
    long read_some(char* out, size_t size);
    // Goes on reading from the byte `offset`; false when it cannot.
    bool seek(long long offset);
    // The stamp at opening (a regular_only file's alone).
    const FileStamp& stamp() const { return stamp_; }

private:
    static constexpr intptr_t CLOSED = -1;
    intptr_t handle_ = CLOSED;   // a descriptor on POSIX, a HANDLE on Windows
    FileStamp stamp_;
};

// A file written from its start (made, or emptied when it is there),
// closed when it goes out of scope. While it is open, an abnormal end can
// close it (close_written_file_at_once) so that the file can be removed
// then: Windows removes no open file. One such file is open at a time.
class WrittenFile {
public:
    explicit WrittenFile(const std::string& path);
    ~WrittenFile();
    WrittenFile(const WrittenFile&) = delete;
    WrittenFile& operator=(const WrittenFile&) = delete;

    bool is_open() const { return handle_ != CLOSED; }
    // False when the data could not be written whole.
    bool write(const char* data, size_t size);

private:
    static constexpr intptr_t CLOSED = -1;
    intptr_t handle_ = CLOSED;   // a descriptor on POSIX, a HANDLE on Windows
};

// Closes the WrittenFile open now, if there is one; safe in a signal handler
// and in a console control event's.
void close_written_file_at_once();

// Whether the stream (stdin, stdout or stderr) is a terminal or a console.
bool is_terminal(std::FILE* stream);

// Writes the UTF-8 text on the stream whole: to a Windows console as UTF-16
// through WriteConsoleW (the C library hands a console one byte at a time,
// which splits each character that takes more than one), elsewhere as its
// bytes. False, errno set, when it could not be written.
bool write_text(std::FILE* stream, const std::string& text);

// Whether a failed write's errno tells that the reader of the pipe has
// gone: EPIPE; on Windows also the pipe's own errors (ERROR_NO_DATA,
// ERROR_BROKEN_PIPE, ERROR_PIPE_NOT_CONNECTED, which wine gives), whatever
// errno the C library made of them.
bool reader_gone(int error_number);

// The running program's process id.
unsigned long process_id();

// Makes the folder `path` (private to the user where the system has modes);
// `exists` when something is already there.
enum class FolderMade { made, exists, failed };
struct MadeFolder {
    FolderMade outcome = FolderMade::failed;
    std::string why;   // the system's words when it failed
};
MadeFolder make_folder(const std::string& path);
// Removes the empty folder `path`.
Refusal remove_folder(const std::string& path);
// Gives the file `from` the name `to`, replacing a file of that name.
Refusal rename_replacing(const std::string& from, const std::string& to);
