#include <windows.h>

#include "platform/folders.h"
#include "platform/wide_windows.h"

namespace {

Refusal refused() { return Refusal{system_message(GetLastError())}; }

}   // namespace

PathAnswer current_folder() {
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(needed, L'\0');
    const DWORD length = needed == 0 ? 0 : GetCurrentDirectoryW(needed, folder.data());
    if (length == 0 || length >= needed) return PathAnswer{{}, system_message(GetLastError())};
    folder.resize(length);
    return PathAnswer{wide_to_utf8(folder), {}};
}

const char PATH_SEPARATOR[] = "\\";

std::string typed_folder_path(const std::string& typed) { return typed; }

bool is_absolute_path(const std::string& path) {
    const auto separator = [&](size_t at) { return at < path.size() && (path[at] == '\\' || path[at] == '/'); };
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return separator(0) || (drive && separator(2));
}

Refusal change_folder(const std::string& path) {
    if (!SetCurrentDirectoryW(utf8_to_wide(path).c_str())) return refused();
    return {};
}

Refusal check_listable(const std::string& path) {
    WIN32_FIND_DATAW entry;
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
    return (attributes & FILE_ATTRIBUTE_DEVICE) ? PathKind::other : PathKind::regular;
}
