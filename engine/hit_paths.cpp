#include "engine/hit_paths.h"

#include <sys/stat.h>

namespace {

constexpr size_t SHOWN_PATH = 74;

}   // namespace

std::string shown_path(std::string_view path) {
    if (path.size() <= SHOWN_PATH) return std::string(path);
    return "..." + std::string(path.substr(path.size() - (SHOWN_PATH - 3)));
}

namespace {

long long nanoseconds(const timespec& time) {
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

}   // namespace

ArchiveStamp stamp_of(const struct stat& info) {
    return ArchiveStamp{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
                        static_cast<long long>(info.st_size), nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

std::optional<ArchiveStamp> archive_stamp(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    return stamp_of(info);
}
