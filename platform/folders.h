// The process's current folder and what the program asks of folders and
// files by path, on every system the program is built for. Paths are UTF-8
// here whatever the system holds; the system's own form (bytes on POSIX,
// UTF-16 on Windows) stays inside this layer.
#pragma once
#include <cstddef>
#include <string>

// A path, or why it could not be had (in the system's words).
struct PathAnswer {
    std::string path;   // empty when it could not be had
    std::string why;
};

// Why a request was refused, in the system's words; empty when it was done.
struct Refusal {
    std::string why;
    bool done() const { return why.empty(); }
};

// The current folder's full path.
PathAnswer current_folder();
// Whether `path` starts from a root ("/" on POSIX; a drive letter, a UNC
// name or a separator on Windows) rather than from the current folder.
bool is_absolute_path(const std::string& path);
// The full path that `path` names from the current folder, as the system
// reads it: on POSIX the current folder and the path joined (an absolute
// path as it is); on Windows GetFullPathNameW's answer, so that "D:Musica"
// follows drive D:'s own current folder, with a drive letter alone ("D:")
// naming that drive's root.
PathAnswer full_path(const std::string& path);
// How many leading characters of `path` name its root, which no folder can
// be made for: "/" on POSIX; on Windows "X:", "X:\", "\\server\share\" or
// a leading separator.
size_t root_length(const std::string& path);
// Whether the character separates the names of a path: '/' on POSIX; '/'
// and '\' on Windows.
bool is_path_separator(char c);
// The folder that a path typed the console's way names: on POSIX
// "c:\media" is /media (backslashes become slashes and a drive letter is
// dropped); on Windows the path as typed (a drive letter, a UNC name).
std::string typed_folder_path(const std::string& typed);
// What joins a folder's path and a name in it.
extern const char PATH_SEPARATOR[];
// Makes `path` the current folder.
Refusal change_folder(const std::string& path);
// Whether the folder's entries can be listed (a folder that can be entered
// may still refuse its listing).
Refusal check_listable(const std::string& path);

// Removes the file `path` (never a folder).
Refusal remove_file(const std::string& path);
// Cuts the existing file `path` to nothing, so that the space it took is free.
Refusal empty_file(const std::string& path);

enum class PathKind { missing, regular, folder, other };
// What `path` names, links followed.
PathKind path_kind(const std::string& path);
