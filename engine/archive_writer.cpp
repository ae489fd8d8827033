#include "engine/archive_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ending/ending.h"
#include "engine/capture_archive.h"
#include "text/cp850.h"

namespace {

// The temporary file's path while it exists, for the signal handler: a
// fixed buffer, so that removing it needs no allocation. A longer path than
// this could not be opened anyway.
char pending_path[4096];
volatile std::sig_atomic_t pending = 0;

constexpr int NAME_ATTEMPTS = 100;
const mode_t NO_EARLIER_ARCHIVE = static_cast<mode_t>(-1);

// Whether the archive's path may be replaced, and the mode bits to keep:
// NO_EARLIER_ARCHIVE when there is nothing there. Only a regular file with
// the owner's write bit is replaced; a link, a folder or a device never is.
// Decided by the mode bits, not access(), which says yes to root.
bool replaceable(const std::string& path, mode_t& mode) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        mode = NO_EARLIER_ARCHIVE;
        return errno == ENOENT;
    }
    mode = info.st_mode & 07777;
    return S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) != 0;
}

// The path still names the open file (nobody removed or replaced it).
bool still_named(int fd, const std::string& path) {
    struct stat open_file, named;
    return fstat(fd, &open_file) == 0 && lstat(path.c_str(), &named) == 0 && open_file.st_dev == named.st_dev &&
           open_file.st_ino == named.st_ino;
}

bool all_digits(const std::string& text, size_t from, size_t to) {
    if (from >= to) return false;
    for (size_t i = from; i < to; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// ".NAME.txt.PID.N.tmp", as ArchiveWriter names its temporary files, for a
// NAME that the menu accepts.
bool is_partial_archive_name(const std::string& name) {
    const std::string tail = ".tmp";
    if (name.size() < 1 + 4 + 4 + 4 || name[0] != '.' ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
        return false;
    }
    const size_t attempt_end = name.size() - tail.size();
    const size_t attempt_dot = name.rfind('.', attempt_end - 1);
    if (attempt_dot == std::string::npos || !all_digits(name, attempt_dot + 1, attempt_end)) return false;
    const size_t pid_dot = name.rfind('.', attempt_dot - 1);
    if (pid_dot == std::string::npos || pid_dot < 5 || !all_digits(name, pid_dot + 1, attempt_dot)) return false;
    if (attempt_end - attempt_dot - 1 > 2) return false;   // fewer than NAME_ATTEMPTS
    const std::string medium = name.substr(1, pid_dot - 5);
    return name.compare(pid_dot - 4, 4, ".txt") == 0 && !medium.empty() &&
           typed_to_cp850(medium).size() <= NAME_LENGTH && typable_in_name(medium);
}

int lock_exclusive(int fd, int how) {
    int result;
    do {
        result = flock(fd, LOCK_EX | how);
    } while (result != 0 && errno == EINTR);
    return result;
}

}   // namespace

ArchiveWriter::ArchiveWriter(const std::string& folder, const std::string& file_name)
    : path_(folder + "/" + file_name) {
    mode_t mode;
    if (folder.empty() || file_name.empty() || !replaceable(path_, mode)) return;
    const std::string stem = folder + "/." + file_name + "." + std::to_string(getpid()) + ".";
    for (int attempt = 0; attempt < NAME_ATTEMPTS && fd_ < 0; ++attempt) {
        const std::string candidate = stem + std::to_string(attempt) + ".tmp";
        if (candidate.size() >= sizeof pending_path) return;
        if (!create_temporary(candidate) && errno != EEXIST) return;
    }
}

// Creates and locks the temporary file. Between the creation and the lock
// another program's clean-up may take the unlocked file for a leftover and
// remove it: then the name is given up (errno EEXIST) and the next is tried.
bool ArchiveWriter::create_temporary(const std::string& candidate) {
    const SignalsHeld held;
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    if (lock_exclusive(fd, 0) != 0 || !still_named(fd, candidate)) {
        close(fd);
        errno = EEXIST;
        return false;
    }
    fd_ = fd;
    temporary_ = candidate;
    std::memcpy(pending_path, candidate.c_str(), candidate.size() + 1);
    pending = 1;
    return true;
}

ArchiveWriter::~ArchiveWriter() { discard(); }

bool ArchiveWriter::write(const char* data, size_t size) {
    if (fd_ < 0) return false;
    while (size > 0) {
        const ssize_t put = ::write(fd_, data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

bool ArchiveWriter::commit() {
    if (fd_ < 0) return false;
    // The lock lives on in a second descriptor while the written one is
    // synced and closed, each step checked, before the rename.
    const int lock_fd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    mode_t mode;
    bool done = lock_fd >= 0 && replaceable(path_, mode) && (mode == NO_EARLIER_ARCHIVE || fchmod(fd_, mode) == 0) &&
                fsync(fd_) == 0;
    done = close(fd_) == 0 && done;
    fd_ = lock_fd;
    if (!done) {
        discard();
        return false;
    }
    const SignalsHeld held;
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        discard();
        return false;
    }
    close(fd_);
    fd_ = -1;
    temporary_.clear();
    pending = 0;
    return true;
}

void ArchiveWriter::discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (temporary_.empty()) return;
    const SignalsHeld held;
    unlink(temporary_.c_str());
    temporary_.clear();
    pending = 0;
}

void pending_archive_remove() {
    if (pending) unlink(pending_path);
    pending = 0;
}

void prepare_archive_writing(const std::string& folder) {
    std::signal(SIGXFSZ, SIG_IGN);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return;
    while (const dirent* entry = readdir(dir.get())) {
        if (!is_partial_archive_name(entry->d_name)) continue;
        const std::string path = folder + "/" + entry->d_name;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info;
        // Ours, and locked by nobody: its writer has ended without removing
        // it. Another user's file is never touched, even by root.
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
            lock_exclusive(fd, LOCK_NB) == 0 && still_named(fd, path)) {
            unlink(path.c_str());
        }
        close(fd);
    }
}
