/*
 * Carries out files.h on POSIX: stamps come from stat, reads and writes go through raw
 * descriptors, and folder calls turn errno into strerror text on failure. A WrittenFile keeps its
 * descriptor in an atomic slot as well, and whichever of its destructor and
 * close_written_file_at_once first exchanges that slot for -1 is the one that closes the
 * descriptor.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files.h"

namespace {

long long nanoseconds(const timespec& time) {
    // Whole seconds times 10^9 plus the nanoseconds; 2 s and 5 ns give 2000000005.
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

FileStamp stamp_of(const struct stat& info) {
    return FileStamp{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
                     static_cast<long long>(info.st_size), nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

Refusal refused() { return Refusal{std::strerror(errno)}; }

}   // namespace

std::optional<FileStamp> file_stamp(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    return stamp_of(info);
}

ReadableFile::ReadableFile(const std::string& path, bool regular_only) {
    // Without O_NONBLOCK, opening a pipe would wait for a writer before the
    // check below could turn it away.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0));
    if (fd < 0) return;
    handle_ = fd;
    if (!regular_only) return;
    struct stat info;
    // fstat looks at the descriptor already open, so the type checked and the stamp kept are those
    // of the file actually opened, whatever the path names afterwards.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        handle_ = CLOSED;
        return;
    }
    stamp_ = stamp_of(info);
}

ReadableFile::~ReadableFile() {
    if (is_open()) close(static_cast<int>(handle_));
}

long ReadableFile::read_some(char* out, size_t size) {
    if (!is_open()) return -1;
    ssize_t got;
    // A read interrupted by a signal before any byte arrived is tried again; any other error comes
    // back as -1.
    do {
        got = read(static_cast<int>(handle_), out, size);
    } while (got < 0 && errno == EINTR);
    return static_cast<long>(got);
}

bool ReadableFile::seek(long long offset) {
    // lseek returns the new offset or -1, so comparing the result with `offset` turns a failure
    // into false.
    return is_open() && lseek(static_cast<int>(handle_), offset, SEEK_SET) == offset;
}

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

MadeFolder make_folder(const std::string& path) {
    // Mode 0700 keeps the new folder private to the user.
    if (mkdir(path.c_str(), 0700) == 0) return MadeFolder{FolderMade::made, {}};
    if (errno == EEXIST) return MadeFolder{FolderMade::exists, {}};
    return MadeFolder{FolderMade::failed, std::strerror(errno)};
}

Refusal remove_folder(const std::string& path) {
    if (rmdir(path.c_str()) != 0) return refused();
    return {};
}

Refusal rename_replacing(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) return refused();
    return {};
}

bool write_text(std::FILE* stream, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

bool reader_gone(int error_number) { return error_number == EPIPE; }

namespace {

// The descriptor of the WrittenFile open now, which a signal handler closes.
std::atomic<int> written_file{-1};

}   // namespace

WrittenFile::WrittenFile(const std::string& path) {
    // O_TRUNC empties a file already there; a new one gets mode 0600.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    handle_ = fd;
    written_file.store(fd);
}

WrittenFile::~WrittenFile() {
    // The descriptor is closed only while the slot still holds it, so a descriptor the handler has
    // already closed is not closed again.
    if (is_open() && written_file.exchange(-1) == handle_) ::close(static_cast<int>(handle_));
}

bool WrittenFile::write(const char* data, size_t size) {
    while (size > 0) {
        const ssize_t wrote = ::write(static_cast<int>(handle_), data, size);
        if (wrote < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as a failure, so the loop cannot spin forever; a partial
        // write moves on past the bytes taken.
        if (wrote <= 0) return false;
        data += wrote;
        size -= static_cast<size_t>(wrote);
    }
    return true;
}

void close_written_file_at_once() {
    // Emptying the slot first means that a second call, or the destructor afterwards, finds -1 and
    // closes nothing.
    const int fd = written_file.exchange(-1);
    if (fd >= 0) ::close(fd);
}
