/*
 * A WalkFolder on Windows keeps only a UTF-8 path and a handle_ marker that is OPEN while the
 * folder is usable, so no system handle stays open between calls. Each query reaches the folder
 * again by its path. read() lists the folder through FindFirstFileExW and FindNextFileW.
 * identity() and subfolder() open the folder itself to get its volume serial number and file
 * index. The volume queries first resolve the path's volume root. Paths are joined with a
 * backslash and turned into UTF-16 at each API call.
 */
#include <windows.h>

#include <cstdio>

#include "platform/walk_folder.h"
#include "platform/wide_windows.h"

namespace {

// The handle_ value that marks a folder as open; is_open compares against it, and the folder is
// then reached by path_ alone.
constexpr intptr_t OPEN = 0;

// Opens the folder itself (not a listing of it), for what it is.
bool folder_information(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a directory, and
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target, so the reparse
    // attribute stays visible to subfolder. Access 0 asks for attributes only.
    const HANDLE folder =
        CreateFileW(utf8_to_wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return false;
    const bool got = GetFileInformationByHandle(folder, &info) != 0;
    // The handle is closed whether or not the query succeeded.
    CloseHandle(folder);
    return got;
}

// The volume's root of a full path ("C:\", "\\server\share\").
std::wstring volume_root(const std::string& path) {
    const std::wstring wide = utf8_to_wide(path);
    wchar_t root[MAX_PATH + 1];
    // On failure the empty string returned tells callers that there is no volume root.
    if (!GetVolumePathNameW(wide.c_str(), root, MAX_PATH + 1)) return {};
    return root;
}

EntryKind kind_of(const WIN32_FIND_DATAW& entry) {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return EntryKind::file;
    // A directory that is a reparse point counts as a link; a reparse-point file stays a plain
    // file.
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? EntryKind::folder_link : EntryKind::folder;
}

std::string joined(const std::string& folder, const std::string& name) {
    // Avoids doubling a separator: "C:\" and "x" give "C:\x", while "C:\a" and "x" give "C:\a\x".
    return !folder.empty() && folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

}   // namespace

WalkFolder::~WalkFolder() = default;

// The moved-from folder is left CLOSED, so its is_open() is false.
WalkFolder::WalkFolder(WalkFolder&& other) noexcept
    : handle_(std::exchange(other.handle_, CLOSED)), path_(std::move(other.path_)) {}

WalkFolder& WalkFolder::operator=(WalkFolder&& other) noexcept {
    if (this != &other) {
        handle_ = std::exchange(other.handle_, CLOSED);
        path_ = std::move(other.path_);
    }
    return *this;
}

WalkFolder WalkFolder::current() {
    // Called with no buffer, this returns the size that the terminator included; the second call
    // returns the length without the terminator. A length that is not below needed means the
    // folder grew between the calls, and a closed folder results.
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(needed, L'\0');
    const DWORD length = needed == 0 ? 0 : GetCurrentDirectoryW(needed, folder.data());
    if (length == 0 || length >= needed) return {};
    folder.resize(length);
    return WalkFolder(OPEN, wide_to_utf8(folder));
}

// An empty path gives a closed folder.
WalkFolder WalkFolder::at(const std::string& path) { return path.empty() ? WalkFolder() : WalkFolder(OPEN, path); }

bool WalkFolder::is_open() const { return handle_ == OPEN; }

FolderIdentity WalkFolder::identity() const {
    BY_HANDLE_FILE_INFORMATION info;
    if (!is_open() || !folder_information(path_, info)) return {};
    // The 64-bit file index is the high half shifted left by 32, OR the low half.
    return FolderIdentity{info.dwVolumeSerialNumber,
                          (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

FolderRead WalkFolder::read(std::vector<char>&) const {
    FolderRead read;
    WIN32_FIND_DATAW entry;
    // The pattern is the folder followed by "\*". FindExInfoBasic skips short names, and
    // FIND_FIRST_EX_LARGE_FETCH fetches in larger batches.
    const HANDLE listing = FindFirstFileExW(utf8_to_wide(joined(path_, "*")).c_str(), FindExInfoBasic, &entry,
                                            FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (listing == INVALID_HANDLE_VALUE) {
        read.whole = false;
        return read;
    }
    do {
        const std::wstring name = entry.cFileName;
        // A continue inside do-while goes to the loop condition, so FindNextFileW still advances
        // past "." and "..".
        if (name == L"." || name == L"..") continue;
        read.entries.push_back(
            WalkEntry{wide_to_utf8(name), kind_of(entry), (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0});
    } while (FindNextFileW(listing, &entry));
    // FindNextFileW returns false at the end as well as on error; only ERROR_NO_MORE_FILES means
    // the listing is complete.
    if (GetLastError() != ERROR_NO_MORE_FILES) read.whole = false;
    FindClose(listing);
    return read;
}

WalkFolder::Subfolder WalkFolder::subfolder(const std::string& name, unsigned long long device) const {
    WalkFolder folder = named(name);
    BY_HANDLE_FILE_INFORMATION info;
    // A folder that cannot be opened gives a closed folder with the flag set. This differs from
    // the default Subfolder returned next.
    if (!folder_information(folder.path_, info)) return Subfolder{WalkFolder(), true};
    // A folder on a volume other than `device`, or one that is a link, gives the default
    // Subfolder.
    if (info.dwVolumeSerialNumber != device || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return {};
    return Subfolder{std::move(folder), false};
}

WalkFolder WalkFolder::named(const std::string& name) const {
    if (!is_open()) return {};
    return WalkFolder(OPEN, joined(path_, name));
}

WalkFolder WalkFolder::parent() const {
    const size_t separator = path_.find_last_of("\\/");
    // A path with no separator has no parent and gives a closed folder.
    if (!is_open() || separator == std::string::npos) return {};
    const std::string above = path_.substr(0, separator);
    // "C:" alone would be that drive's current folder: its root is meant.
    return WalkFolder(OPEN, above.size() == 2 && above[1] == ':' ? above + "\\" : above);
}

std::string WalkFolder::volume_label() const {
    wchar_t label[MAX_PATH + 1] = L"";
    const std::wstring root = volume_root(path_);
    if (root.empty() ||
        !GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0)) {
        return {};
    }
    return wide_to_utf8(label);
}

std::string WalkFolder::volume_serial() const {
    DWORD serial = 0;
    const std::wstring root = volume_root(path_);
    // When the query fails, the serial stays 0 and shows as "0000-0000".
    if (!root.empty()) GetVolumeInformationW(root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0);
    char text[16];
    // Shows the serial as two four-digit hexadecimal halves: 0x1A2B3C4D gives "1A2B-3C4D". The
    // nine characters and the terminator fit in the 16 bytes.
    std::snprintf(text, sizeof text, "%04lX-%04lX", (serial >> 16) & 0xFFFFUL, serial & 0xFFFFUL);
    return text;
}
