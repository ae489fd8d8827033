#include "shell/drive_c.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "ending/ending.h"

namespace {

constexpr const char* PREFIX = "ombrev-c-";
constexpr size_t NAME_LENGTH = 15;   // the prefix and mkdtemp's six characters

std::string folder;
// A fixed copy of the folder's path, so the removal needs no allocation.
char folder_path[4096];
// The folder, opened and locked for as long as the run lives.
int folder_lock = -1;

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

void remove_abandoned_folders(const std::string& base) {
    DIR* listing = opendir(base.c_str());
    if (!listing) return;
    while (const dirent* entry = readdir(listing)) {
        if (std::strlen(entry->d_name) == NAME_LENGTH &&
            std::strncmp(entry->d_name, PREFIX, std::strlen(PREFIX)) == 0) {
            remove_if_abandoned(dirfd(listing), entry->d_name);
        }
    }
    closedir(listing);
}

// The folder behind `fd` still stands at `path`.
bool still_there(int fd, const std::string& path) {
    struct stat held {};
    struct stat named {};
    return fstat(fd, &held) == 0 && held.st_nlink > 0 && lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// No one but the user and root can rename or replace what lies in the
// folder `path` (an absolute path without links), nor in any folder above.
bool safe_from_others(std::string path) {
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

// The folder's real path (no links, no "..") when it is a folder.
std::string real_folder(const std::string& path) {
    const std::unique_ptr<char, void (*)(void*)> real(realpath(path.c_str(), nullptr), std::free);
    struct stat info {};
    if (!real || stat(real.get(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
    return real.get();
}

// Makes and locks a new folder in `base`. Another run that is starting may
// take it for a killed run's between mkdtemp and the lock; that run removes
// only what it holds locked, so once the lock is ours a folder still there
// is ours for good.
bool make_folder(const std::string& base) {
    const SignalsHeld held;   // no end between mkdtemp and the record of the folder
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string path = base + "/" + PREFIX + "XXXXXX";
        if (!mkdtemp(path.data())) return false;   // mkdtemp makes it 0700
        const int fd = open_folder(AT_FDCWD, path.c_str());
        if (fd >= 0 && flock(fd, LOCK_EX) == 0 && still_there(fd, path)) {
            folder = path;
            std::strcpy(folder_path, path.c_str());
            folder_lock = fd;
            return true;
        }
        if (fd >= 0) close(fd);
        rmdir(path.c_str());
    }
    return false;
}

// The temporary folders to try, in order, as named and as real paths:
// $TMPDIR's, then /tmp; those that are no folder are left out.
std::vector<std::pair<std::string, std::string>> temporary_folders() {
    const char* tmp = std::getenv("TMPDIR");
    std::vector<std::pair<std::string, std::string>> folders;
    for (const std::string named : {tmp && *tmp ? tmp : "", "/tmp"}) {
        std::string base = named.empty() ? named : real_folder(named);
        if (!base.empty() && base.size() < sizeof folder_path - 64) folders.emplace_back(named, std::move(base));
    }
    return folders;
}

}   // namespace

void drive_c_sweep() {
    for (const auto& [named, base] : temporary_folders()) {
        if (safe_from_others(base)) remove_abandoned_folders(base);
    }
}

Result<Done, std::string> drive_c_create() {
    using Made = Result<Done, std::string>;
    for (const auto& [named, base] : temporary_folders()) {
        if (!safe_from_others(base)) {
            return Made::failed("the temporary folder " + named +
                                " can be changed by other users (written by others without the sticky bit, or "
                                "theirs); set TMPDIR to a folder of your own");
        }
        remove_abandoned_folders(base);
        if (make_folder(base)) return Done{};
    }
    return Made::failed("no temporary folder can be made in $TMPDIR nor in /tmp");
}

void drive_c_remove() {
    if (folder_path[0] == '\0') return;
    // Only the program's own fixed names are ever written here; they are
    // removed through the folder held open, never by a path.
    static const char* const names[] = {"dir.txt", "temp.txt", "temp.obv"};
    for (const char* name : names) unlinkat(folder_lock, name, 0);
    rmdir(folder_path);
    folder_path[0] = '\0';
    close(folder_lock);
    folder_lock = -1;
}

const std::string& drive_c_folder() { return folder; }

std::string drive_c_path(const std::string& name) {
    if (name.size() > 3 && (name[0] == 'c' || name[0] == 'C') && name[1] == ':' &&
        (name[2] == '/' || name[2] == '\\')) {
        return folder.empty() ? std::string() : folder + "/" + name.substr(3);
    }
    return name;
}
