#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/private_folder.h"
#include "platform/signals.h"

namespace {

// The folder made, opened and locked for as long as the run lives, and a
// fixed copy of its path, so that the removal needs no allocation.
int folder_lock = -1;
char folder_path[4096];

int open_folder(int at, const char* path) { return openat(at, path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }

// Removes the files (not the folders) in the open folder.
void remove_files_in(int folder_fd) {
    const int listing_fd = dup(folder_fd);
    if (listing_fd < 0) return;
    DIR* listing = fdopendir(listing_fd);
    if (!listing) {
        close(listing_fd);
        return;
    }
    while (const dirent* entry = readdir(listing)) unlinkat(folder_fd, entry->d_name, 0);
    closedir(listing);
}

// Empties and removes the folder `name` in `parent` when it is one of ours
// and no running program holds its lock: the run that made it was killed.
void remove_if_abandoned(int parent, const char* name) {
    const int fd = open_folder(parent, name);
    if (fd < 0) return;
    struct stat status {};
    if (fstat(fd, &status) == 0 && status.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0) {
        remove_files_in(fd);
        unlinkat(parent, name, AT_REMOVEDIR);
    }
    close(fd);
}

// The folder behind `fd` still stands at `path`.
bool still_there(int fd, const std::string& path) {
    struct stat held {};
    struct stat named {};
    return fstat(fd, &held) == 0 && held.st_nlink > 0 && lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// The folder's real path (no links, no "..") when it is a folder.
std::string real_folder(const std::string& path) {
    const std::unique_ptr<char, void (*)(void*)> real(realpath(path.c_str(), nullptr), std::free);
    struct stat info {};
    if (!real || stat(real.get(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
    return real.get();
}

}   // namespace

std::vector<TemporaryFolder> temporary_folders() {
    const char* tmp = std::getenv("TMPDIR");
    std::vector<TemporaryFolder> folders;
    for (const std::string named : {tmp && *tmp ? tmp : "", "/tmp"}) {
        std::string base = named.empty() ? named : real_folder(named);
        if (!base.empty() && base.size() < sizeof folder_path - 64) folders.push_back({named, std::move(base)});
    }
    return folders;
}

bool safe_from_others(const std::string& folder) {
    std::string path = folder;
    for (;;) {
        struct stat info {};
        if (stat(path.c_str(), &info) != 0) return false;
        const bool others_write = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0;
        if (others_write || (info.st_uid != 0 && info.st_uid != geteuid())) return false;
        if (path == "/") return true;
        const size_t slash = path.find_last_of('/');
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}

void remove_abandoned_folders(const std::string& base, const char* prefix) {
    DIR* listing = opendir(base.c_str());
    if (!listing) return;
    while (const dirent* entry = readdir(listing)) {
        if (std::strlen(entry->d_name) == std::strlen(prefix) + 6 &&
            std::strncmp(entry->d_name, prefix, std::strlen(prefix)) == 0) {
            remove_if_abandoned(dirfd(listing), entry->d_name);
        }
    }
    closedir(listing);
}

// Another run that is starting may take the new folder for a killed run's
// between mkdtemp and the lock; that run removes only what it holds locked,
// so once the lock is ours a folder still there is ours for good.
std::string make_private_folder(const std::string& base, const char* prefix) {
    const SignalsHeld held;   // no end between mkdtemp and the record of the folder
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string path = base + "/" + prefix + "XXXXXX";
        if (!mkdtemp(path.data())) return {};   // mkdtemp makes it 0700
        const int fd = open_folder(AT_FDCWD, path.c_str());
        if (fd >= 0 && flock(fd, LOCK_EX) == 0 && still_there(fd, path)) {
            std::strcpy(folder_path, path.c_str());
            folder_lock = fd;
            return path;
        }
        if (fd >= 0) close(fd);
        rmdir(path.c_str());
    }
    return {};
}

// The files are removed through the folder held open, never by a path.
void remove_private_folder(const char* const* names, size_t count) {
    if (folder_path[0] == '\0') return;
    for (size_t i = 0; i < count; ++i) unlinkat(folder_lock, names[i], 0);
    rmdir(folder_path);
    folder_path[0] = '\0';
    close(folder_lock);
    folder_lock = -1;
}
