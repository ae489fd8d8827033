/*
 * POSIX side of the folder calls: each one hands the UTF-8 path to the system as bytes and turns a
 * failure into strerror(errno).
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/folders.h"

PathAnswer current_folder() {
    // getcwd with a null buffer allocates one of the size needed, freed here by std::free.
    const std::unique_ptr<char, void (*)(void*)> cwd(getcwd(nullptr, 0), std::free);
    if (!cwd) return PathAnswer{{}, std::strerror(errno)};
    return PathAnswer{cwd.get(), {}};
}

const char PATH_SEPARATOR[] = "/";

PathAnswer full_path(const std::string& path) {
    if (is_absolute_path(path)) return PathAnswer{path, {}};
    PathAnswer answer = current_folder();
    // No "." or ".." is resolved: "music" in /home/a gives /home/a/music; a failed current_folder
    // passes its error on.
    if (!answer.path.empty()) answer.path += "/" + path;
    return answer;
}

size_t root_length(const std::string& path) { return path.starts_with('/') ? 1 : 0; }

bool is_path_separator(char c) { return c == '/'; }

std::string typed_folder_path(const std::string& typed) {
    std::string path = typed;
    std::replace(path.begin(), path.end(), '\\', '/');
    const char drive = path.empty() ? '\0' : path[0];
    if (path.size() >= 2 && path[1] == ':' && ((drive >= 'a' && drive <= 'z') || (drive >= 'A' && drive <= 'Z'))) {
        // "c:\media" becomes "c:/media", then "/media"; "x:" alone becomes empty.
        path.erase(0, 2);
    }
    return path;
}

bool is_absolute_path(const std::string& path) { return !path.empty() && path[0] == '/'; }

Refusal change_folder(const std::string& path) {
    if (chdir(path.c_str()) != 0) return Refusal{std::strerror(errno)};
    return {};
}

Refusal check_listable(const std::string& path) {
    DIR* listing = opendir(path.c_str());
    if (listing == nullptr) return Refusal{std::strerror(errno)};
    closedir(listing);
    return {};
}

Refusal remove_file(const std::string& path) {
    if (unlink(path.c_str()) != 0) return Refusal{std::strerror(errno)};
    return {};
}

Refusal empty_file(const std::string& path) {
    if (truncate(path.c_str(), 0) != 0) return Refusal{std::strerror(errno)};
    return {};
}

PathKind path_kind(const std::string& path) {
    struct stat status {};
    // stat follows links, so a link to nothing counts as missing.
    if (stat(path.c_str(), &status) != 0) return PathKind::missing;
    if (S_ISREG(status.st_mode)) return PathKind::regular;
    return S_ISDIR(status.st_mode) ? PathKind::folder : PathKind::other;
}
