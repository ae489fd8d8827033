#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/locked_file.h"
#include "platform/private_folder.h"
#include "platform/signals.h"
#include "platform/wide_windows.h"

namespace {

// The file in the folder that the run holding it keeps open and locked.
constexpr wchar_t LOCK_NAME[] = L"\\ombrev.lock";

// The folder made, and its lock file held open.
std::wstring folder;
HANDLE folder_lock = INVALID_HANDLE_VALUE;

bool lock_whole(HANDLE file, DWORD how) {
    OVERLAPPED from_start{};
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | how, 0, MAXDWORD, MAXDWORD, &from_start) != 0;
}

// The lock file, locked; INVALID_HANDLE_VALUE when another run holds it.
// Others may open it (to try its lock) but neither remove nor change it.
HANDLE take_lock(const std::wstring& path, DWORD creation, DWORD how) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return file;
    if (lock_whole(file, how)) return file;
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
}

// Empties and removes the folder when no running program holds its lock:
// the run that made it was killed. A folder without a lock file is one that
// another run has just made and not locked yet, or one cut short: it is
// removed when empty.
void remove_if_abandoned(const std::wstring& path) {
    const HANDLE lock = take_lock(path + LOCK_NAME, OPEN_EXISTING, LOCKFILE_FAIL_IMMEDIATELY);
    if (lock == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND) return;
    if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
    const std::string utf8 = wide_to_utf8(path);
    for (const std::string& name : names_in_folder(utf8)) DeleteFileW(utf8_to_wide(utf8 + "\\" + name).c_str());
    RemoveDirectoryW(path.c_str());
}

std::wstring six_characters(unsigned attempt) {
    const unsigned long long mixed =
        (GetTickCount64() * 2654435761ULL) ^ (static_cast<unsigned long long>(GetCurrentProcessId()) << 20) ^ attempt;
    wchar_t text[8];
    std::swprintf(text, 8, L"%06llx", mixed & 0xFFFFFF);
    return text;
}

}   // namespace

std::vector<TemporaryFolder> temporary_folders() {
    wchar_t path[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, path);
    if (length == 0 || length > MAX_PATH) return {};
    std::wstring base(path, length);
    while (base.size() > 3 && (base.back() == L'\\' || base.back() == L'/')) base.pop_back();
    return {TemporaryFolder{wide_to_utf8(base), wide_to_utf8(base)}};
}

bool safe_from_others(const std::string&) { return true; }

void remove_abandoned_folders(const std::string& base, const char* prefix) {
    const std::string wanted = prefix;
    for (const std::string& name : names_in_folder(base)) {
        if (name.size() == wanted.size() + 6 && name.compare(0, wanted.size(), wanted) == 0) {
            remove_if_abandoned(utf8_to_wide(base + "\\" + name));
        }
    }
}

// Another run that is starting may remove the new folder before its lock
// file is made: then the lock file cannot be made, and another name is
// tried. Once the lock is held, the folder is ours for good.
std::string make_private_folder(const std::string& base, const char* prefix) {
    const SignalsHeld held;
    for (unsigned attempt = 0; attempt < 8; ++attempt) {
        const std::wstring path = utf8_to_wide(base + "\\" + prefix) + six_characters(attempt);
        if (!CreateDirectoryW(path.c_str(), nullptr)) continue;
        const HANDLE lock = take_lock(path + LOCK_NAME, CREATE_NEW, 0);
        if (lock != INVALID_HANDLE_VALUE) {
            folder = path;
            folder_lock = lock;
            return wide_to_utf8(path);
        }
        RemoveDirectoryW(path.c_str());
    }
    return {};
}

void remove_private_folder(const char* const* names, size_t count) {
    if (folder.empty()) return;
    for (size_t i = 0; i < count; ++i) DeleteFileW((folder + L"\\" + utf8_to_wide(names[i])).c_str());
    CloseHandle(folder_lock);
    folder_lock = INVALID_HANDLE_VALUE;
    DeleteFileW((folder + LOCK_NAME).c_str());
    RemoveDirectoryW(folder.c_str());
    folder.clear();
}
