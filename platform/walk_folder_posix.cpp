/*
 * Walks folders as open descriptors: each is opened from its parent with openat, refusing links,
 * and read with getdents64 into the walk's shared buffer, with fstatat where an entry's type is
 * not given. One WalkFolder owns each descriptor, closes it when destroyed and gives it up on a
 * move, leaving -1. Label and serial come from /dev/disk/by-label and statvfs.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "platform/walk_folder.h"

namespace {

const char* const LABELS = "/dev/disk/by-label";

int open_folder(int parent_fd, const char* name) {
    // O_NOFOLLOW makes opening a link fail, so a folder reached through a link is not entered.
    return openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool is_folder_link(int folder_fd, const char* name) {
    struct stat target;
    // Without AT_SYMLINK_NOFOLLOW the link is followed: a link to a folder is a folder link, a
    // broken one a file.
    return fstatat(folder_fd, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
}

EntryKind kind_of(int folder_fd, const char* name, unsigned char type) {
    if (type == DT_UNKNOWN) {
        struct stat info;
        if (fstatat(folder_fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that cannot be stat'ed is kept as a file.
            type = DT_REG;
        } else if (S_ISDIR(info.st_mode)) {
            type = DT_DIR;
        } else if (S_ISLNK(info.st_mode)) {
            type = DT_LNK;
        }
    }
    if (type == DT_DIR) return EntryKind::folder;
    if (type == DT_LNK && is_folder_link(folder_fd, name)) return EntryKind::folder_link;
    return EntryKind::file;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// udev writes the unsafe bytes of a label (blanks, slashes) as \xNN.
std::string unescape_label(const std::string& text) {
    std::string label;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a full \xNN with two hex digits is decoded: a\x20b gives 2 * 16 + 0 = 32 as one
        // byte, and i skips the three bytes after the backslash.
        if (i + 3 < text.size() && text[i] == '\\' && text[i + 1] == 'x' && hex_digit(text[i + 2]) >= 0 &&
            hex_digit(text[i + 3]) >= 0) {
            label += static_cast<char>(hex_digit(text[i + 2]) * 16 + hex_digit(text[i + 3]));
            i += 3;
        } else {
            label += text[i];
        }
    }
    return label;
}

}   // namespace

WalkFolder::~WalkFolder() {
    if (handle_ >= 0) close(static_cast<int>(handle_));
}

WalkFolder::WalkFolder(WalkFolder&& other) noexcept
    : handle_(std::exchange(other.handle_, CLOSED)), path_(std::move(other.path_)) {}

WalkFolder& WalkFolder::operator=(WalkFolder&& other) noexcept {
    if (this != &other) {
        // The descriptor held before is closed first, so reassigning does not leak it.
        if (handle_ >= 0) close(static_cast<int>(handle_));
        handle_ = std::exchange(other.handle_, CLOSED);
        path_ = std::move(other.path_);
    }
    return *this;
}

WalkFolder WalkFolder::current() { return WalkFolder(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC), {}); }

WalkFolder WalkFolder::at(const std::string& path) {
    return WalkFolder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), {});
}

bool WalkFolder::is_open() const { return handle_ >= 0; }

FolderIdentity WalkFolder::identity() const {
    struct stat info;
    if (handle_ < 0 || fstat(static_cast<int>(handle_), &info) != 0) return {};
    return FolderIdentity{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
}

FolderRead WalkFolder::read(std::vector<char>& buffer) const {
    FolderRead read;
    const int fd = static_cast<int>(handle_);
    for (;;) {
        const ssize_t got = getdents64(fd, buffer.data(), buffer.size());
        // A count of 0 ends the folder; a negative one keeps the entries gathered so far.
        if (got < 0) read.whole = false;   // listed as far as it could be read
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
            // The offset advances before . and .. are skipped, so skipping them cannot stall the
            // loop.
            at += entry->d_reclen;
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            read.entries.push_back(WalkEntry{name, kind_of(fd, entry->d_name, entry->d_type), name[0] == '.'});
        }
    }
    return read;
}

WalkFolder::Subfolder WalkFolder::subfolder(const std::string& name, unsigned long long device) const {
    struct stat info;
    // The entry itself is checked, not a link's target, and an automount point is not triggered;
    // another device or a failed check leaves the folder closed and not unreadable.
    if (fstatat(static_cast<int>(handle_), name.c_str(), &info, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0 ||
        info.st_dev != device) {
        return {};
    }
    WalkFolder folder = named(name);
    const bool unreadable = !folder.is_open();
    return Subfolder{std::move(folder), unreadable};
}

WalkFolder WalkFolder::named(const std::string& name) const {
    return WalkFolder(handle_ >= 0 ? open_folder(static_cast<int>(handle_), name.c_str()) : -1, {});
}

WalkFolder WalkFolder::parent() const { return named(".."); }

std::string WalkFolder::volume_label() const {
    struct stat folder;
    if (handle_ < 0 || fstat(static_cast<int>(handle_), &folder) != 0) return {};
    std::unique_ptr<DIR, int (*)(DIR*)> labels(opendir(LABELS), closedir);
    if (!labels) return {};
    while (const dirent* entry = readdir(labels.get())) {
        if (entry->d_name[0] == '.') continue;
        struct stat info;
        const std::string link = std::string(LABELS) + "/" + entry->d_name;
        // stat follows the label link to its device node, whose st_rdev equals the folder's st_dev
        // when the label names its file system.
        if (stat(link.c_str(), &info) == 0 && S_ISBLK(info.st_mode) && info.st_rdev == folder.st_dev) {
            return unescape_label(entry->d_name);
        }
    }
    return {};
}

// The file system's id.
std::string WalkFolder::volume_serial() const {
    struct statvfs info;
    // An unread id is 0, giving 0000-0000.
    const unsigned long id = handle_ >= 0 && fstatvfs(static_cast<int>(handle_), &info) == 0 ? info.f_fsid : 0;
    char serial[16];
    std::snprintf(serial, sizeof serial, "%04lX-%04lX", (id >> 16) & 0xFFFF, id & 0xFFFF);
    return serial;
}
