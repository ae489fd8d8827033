#include "text/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

InputFile::InputFile(const std::string& path, Kind kind)
    // Without O_NONBLOCK, opening a pipe would wait for a writer before the
    // check below could turn it away.
    : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC | (kind == Kind::regular_only ? O_NONBLOCK : 0))) {
    if (kind != Kind::regular_only || fd_ < 0) return;
    struct stat info;
    if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd_);
        fd_ = -1;
        return;
    }
    status_at_open_ = info;
    left_ = info.st_size;
}

InputFile::~InputFile() {
    if (fd_ >= 0) close(fd_);
}

long InputFile::read_some(char* out, size_t size) {
    if (fd_ < 0) return -1;
    if (left_ >= 0 && static_cast<unsigned long long>(left_) < size) size = static_cast<size_t>(left_);
    if (size == 0) return 0;
    ssize_t got;
    do {
        got = read(fd_, out, size);
    } while (got < 0 && errno == EINTR);
    if (got > 0 && left_ >= 0) left_ -= got;
    return static_cast<long>(got);
}
