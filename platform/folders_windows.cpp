/*
 * Windows side of the folder calls: each path is turned to UTF-16 for its call, and a failure
 * carries the system's message for GetLastError.
 */
#include <windows.h>

#include "platform/folders.h"
#include "platform/wide_windows.h"

namespace {

Refusal refused() { return Refusal{system_message(GetLastError())}; }

}   // namespace

PathAnswer current_folder() {
    // Asked with no buffer, the call gives the size needed, terminator included; the second call
    // gives the length without it.
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(needed, L'\0');
    const DWORD length = needed == 0 ? 0 : GetCurrentDirectoryW(needed, folder.data());
    // A length not below the size given means the folder changed between the two calls; that is
    // reported as a failure, not retried.
    if (length == 0 || length >= needed) return PathAnswer{{}, system_message(GetLastError())};
    folder.resize(length);
    return PathAnswer{wide_to_utf8(folder), {}};
}

const char PATH_SEPARATOR[] = "\\";

namespace {

bool is_drive(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}   // namespace

PathAnswer full_path(const std::string& path) {
    // The way a user names a CD or a stick: its root, whatever folder of it
    // the process last stood in.
    if (path.size() == 2 && is_drive(path)) return PathAnswer{path + "\\", {}};
    const std::wstring wide = utf8_to_wide(path);
    // The same two-call sizing as current_folder.
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(needed, L'\0');
    const DWORD length = needed == 0 ? 0 : GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return PathAnswer{{}, system_message(GetLastError())};
    full.resize(length);
    return PathAnswer{wide_to_utf8(full), {}};
}

bool is_path_separator(char c) { return c == '\\' || c == '/'; }

size_t root_length(const std::string& path) {
    // "C:" gives 2, "C:\Music" 3.
    if (is_drive(path)) return path.size() > 2 && is_path_separator(path[2]) ? 3 : 2;
    if (path.size() < 2 || !is_path_separator(path[0]) || !is_path_separator(path[1])) {
        // Not a UNC name: "\Music" gives 1, "Music" 0.
        return !path.empty() && is_path_separator(path[0]) ? 1 : 0;
    }
    // \\server\share\: the two names after the leading pair.
    size_t end = 2;
    // For "\\server\share\dir" the first name stops at the separator at 8 and the second at 14, so
    // end is 15, just past "share\"; "\\server" alone gives 8.
    for (int name = 0; name < 2 && end < path.size(); ++name) {
        while (end < path.size() && !is_path_separator(path[end])) ++end;
        if (end < path.size()) ++end;
    }
    return end;
}

std::string typed_folder_path(const std::string& typed) { return typed; }

bool is_absolute_path(const std::string& path) {
    const auto separator = [&](size_t at) { return at < path.size() && is_path_separator(path[at]); };
    // "C:x" is not absolute: it names a place under drive C:'s own current folder.
    return separator(0) || (is_drive(path) && separator(2));
}

Refusal change_folder(const std::string& path) {
    if (!SetCurrentDirectoryW(utf8_to_wide(path).c_str())) return refused();
    return {};
}

Refusal check_listable(const std::string& path) {
    WIN32_FIND_DATAW entry;
    // Only whether the listing opens matters; it is closed at once.
    const HANDLE listing = FindFirstFileW(utf8_to_wide(path + "\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return refused();
    FindClose(listing);
    return {};
}

Refusal remove_file(const std::string& path) {
    if (!DeleteFileW(utf8_to_wide(path).c_str())) return refused();
    return {};
}

Refusal empty_file(const std::string& path) {
    // TRUNCATE_EXISTING needs write access and fails on a missing file rather than making one.
    const HANDLE file = CreateFileW(utf8_to_wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return refused();
    CloseHandle(file);
    return {};
}

PathKind path_kind(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(utf8_to_wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::missing;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::folder;
    // A device is other; anything neither folder nor device is regular.
    return (attributes & FILE_ATTRIBUTE_DEVICE) ? PathKind::other : PathKind::regular;
}
