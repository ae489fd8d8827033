/*
 * Windows side of LockedFile: the lock is an exclusive LockFileEx range over the whole file, held
 * by the handle that writes it and released when that handle closes. A file left by a killed
 * writer is told by a lock that can be had at once.
 */
#include <windows.h>

#include "platform/locked_file.h"
#include "platform/wide_windows.h"

namespace {

HANDLE as_handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Others may read, and may rename or remove the file (the commit renames it
// while it is open), but not write it.
constexpr DWORD SHARING = FILE_SHARE_READ | FILE_SHARE_DELETE;

bool lock_whole(HANDLE file, DWORD how) {
    OVERLAPPED from_start{};
    // A zeroed OVERLAPPED starts the range at offset 0; MAXDWORD twice covers every byte the file
    // may come to hold.
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | how, 0, MAXDWORD, MAXDWORD, &from_start) != 0;
}

}   // namespace

EarlierFile earlier_file(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(utf8_to_wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // Only a missing file or folder may be replaced; another failure, such as access denied,
        // may not.
        return EarlierFile{false, error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND, 0};
    }
    // Reparse points cover links; a read-only file is left in place; mode stays 0, Windows having
    // no bits to keep.
    constexpr DWORD NOT_REPLACED =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY;
    return EarlierFile{true, (attributes & NOT_REPLACED) == 0, 0};
}

LockedFile::Created LockedFile::create(const std::string& path) {
    const HANDLE file = CreateFileW(utf8_to_wide(path).c_str(), GENERIC_WRITE, SHARING, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Both codes mean the name is taken: try another.
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Created::taken : Created::failed;
    }
    if (!lock_whole(file, 0)) {
        CloseHandle(file);
        return Created::taken;
    }
    handle_ = reinterpret_cast<intptr_t>(file);
    return Created::created;
}

bool LockedFile::write(const char* data, size_t size) {
    if (!is_open()) return false;
    while (size > 0) {
        // WriteFile takes a DWORD count, so a call asks for at most 1 GiB; a call that writes
        // nothing ends in failure.
        const DWORD asked = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD put = 0;
        if (!WriteFile(as_handle(handle_), data, asked, &put, nullptr) || put == 0) return false;
        data += put;
        size -= put;
    }
    return true;
}

// Windows keeps no permission bits to hand on; the file stays open, and
// locked, while it is renamed. A file already removed (remove_file_at_once:
// it lingers, marked for deletion, while it is open) is not finished, so
// that it never takes the archive's place.
bool LockedFile::finish(const EarlierFile&) {
    FILE_STANDARD_INFO info{};
    return is_open() && FlushFileBuffers(as_handle(handle_)) != 0 &&
           GetFileInformationByHandleEx(as_handle(handle_), FileStandardInfo, &info, sizeof info) != 0 &&
           !info.DeletePending;
}

void LockedFile::close() {
    if (is_open()) CloseHandle(as_handle(handle_));
    handle_ = CLOSED;
}

std::vector<std::string> names_in_folder(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    const HANDLE listing = FindFirstFileW(utf8_to_wide(folder + "\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileW has already filled in the first entry, so the loop handles it before asking
    // for the next.
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") names.push_back(wide_to_utf8(name));
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
    return names;
}

void remove_if_abandoned(const std::string& path) {
    const std::wstring wide = utf8_to_wide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        return;
    }
    // Sharing all three lets the open succeed while a writer holds the file with write access and
    // read and delete sharing.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    // Fails at once while the writer holds its lock; when it succeeds, the deletion waits only for
    // this handle, whose close also gives up the lock.
    if (lock_whole(file, LOCKFILE_FAIL_IMMEDIATELY)) DeleteFileW(wide.c_str());
    CloseHandle(file);
}

void remove_file_at_once(const char* path) { DeleteFileW(utf8_to_wide(path).c_str()); }

void let_size_limit_fail_writes() {}
