/*
 * POSIX side of LockedFile, built on flock. A file is made with O_EXCL, then locked, then checked
 * to be still the one its path names. The lock belongs to the open file, so it lasts until the
 * last descriptor on it closes. remove_if_abandoned asks for the same lock without waiting and
 * removes the file only when it gets it.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <memory>

#include "platform/locked_file.h"

namespace {

int lock_exclusive(int fd, int how) {
    int result;
    do {
        // A signal may cut flock short; it is then asked again.
        result = flock(fd, LOCK_EX | how);
    } while (result != 0 && errno == EINTR);
    return result;
}

// The path still names the open file (nobody removed or replaced it).
bool still_named(int fd, const std::string& path) {
    struct stat open_file, named;
    // lstat, so a link put at the path never matches the open file.
    return fstat(fd, &open_file) == 0 && lstat(path.c_str(), &named) == 0 && open_file.st_dev == named.st_dev &&
           open_file.st_ino == named.st_ino;
}

}   // namespace

EarlierFile earlier_file(const std::string& path) {
    struct stat info;
    // Nothing there (ENOENT) may be replaced; any other failure may not.
    if (lstat(path.c_str(), &info) != 0) return EarlierFile{false, errno == ENOENT, 0};
    return EarlierFile{true, S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) != 0,
                       static_cast<unsigned>(info.st_mode & 07777)};
}

LockedFile::Created LockedFile::create(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? Created::taken : Created::failed;
    // Another run's clean-up may have removed the file between the open and the lock; then the
    // name is given up.
    if (lock_exclusive(fd, 0) != 0 || !still_named(fd, path)) {
        ::close(fd);
        return Created::taken;
    }
    handle_ = fd;
    return Created::created;
}

bool LockedFile::write(const char* data, size_t size) {
    if (handle_ < 0) return false;
    while (size > 0) {
        const ssize_t put = ::write(static_cast<int>(handle_), data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// The lock lives on in a second descriptor while the written one is synced
// and closed, each step checked.
bool LockedFile::finish(const EarlierFile& earlier) {
    if (handle_ < 0) return false;
    const int fd = static_cast<int>(handle_);
    // The copy shares the open file and so its flock lock, which thus outlives the close of fd.
    lock_ = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    bool done = lock_ >= 0 && (!earlier.exists || fchmod(fd, static_cast<mode_t>(earlier.mode)) == 0) && fsync(fd) == 0;
    // fd is closed whatever came before; if the copy failed, handle_ ends CLOSED and false is
    // returned.
    done = ::close(fd) == 0 && done;
    handle_ = lock_;
    lock_ = CLOSED;
    return done && handle_ >= 0;
}

void LockedFile::close() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = CLOSED;
}

std::vector<std::string> names_in_folder(const std::string& folder) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    while (dir) {
        const dirent* entry = readdir(dir.get());
        if (entry == nullptr) break;
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    return names;
}

void remove_if_abandoned(const std::string& path) {
    // O_NOFOLLOW refuses a link, and O_NONBLOCK keeps a FIFO from holding up the open.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
        lock_exclusive(fd, LOCK_NB) == 0 && still_named(fd, path)) {
        unlink(path.c_str());
    }
    ::close(fd);
}

void remove_file_at_once(const char* path) { unlink(path); }

void let_size_limit_fail_writes() { std::signal(SIGXFSZ, SIG_IGN); }
