/*
 * Windows side of the file layer. A file opened for reading gets a stamp that tells it apart by
 * volume, file index, size and write time. Text goes to a stdio stream, or as UTF-16 straight to
 * the console. Folders are made, removed and renamed. A file being written keeps its handle in an
 * atomic slot that a console control handler can empty. Each UTF-8 path is turned to UTF-16 for
 * its call, and a failure carries the system's message for GetLastError.
 */
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/files.h"
#include "platform/wide_windows.h"

namespace {

// Must run right after the failed call, before anything else can change the thread's last error.
Refusal refused() { return Refusal{system_message(GetLastError())}; }

HANDLE as_handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

long long as_number(FILETIME time) {
    // Joins the two 32-bit halves into one count of 100-nanosecond steps.
    return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// The write time in nanoseconds from 1601; Windows keeps no status-change
// time, so the write time stands for it too.
FileStamp stamp_of(const BY_HANDLE_FILE_INFORMATION& info) {
    const long long written = as_number(info.ftLastWriteTime) * 100;
    // The volume serial and the 64-bit file index together name the file; the size is joined from
    // its two halves the same way.
    return FileStamp{
        info.dwVolumeSerialNumber, (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
        static_cast<long long>((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow),
        written, written};
}

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE open_for_reading(const std::string& path) {
    // Sharing reading, writing and deletion keeps others holding the file open from making this
    // open fail; sequential scan tells the cache the file is read from start to end.
    return CreateFileW(utf8_to_wide(path).c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

bool regular(const BY_HANDLE_FILE_INFORMATION& info) {
    return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

}   // namespace

// Opens with no read or write access, only enough to ask for the file's information; a failure of
// the open or of the query gives no stamp.
std::optional<FileStamp> file_stamp(const std::string& path) {
    // A folder is opened too (backup semantics), so that it has a stamp.
    const HANDLE file = CreateFileW(utf8_to_wide(path).c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    const bool got = GetFileInformationByHandle(file, &info);
    // Closed before the result is looked at, so neither path keeps the handle.
    CloseHandle(file);
    if (!got) return std::nullopt;
    return stamp_of(info);
}

ReadableFile::ReadableFile(const std::string& path, bool regular_only) {
    const HANDLE file = open_for_reading(path);
    // A failed open returns without setting handle_.
    if (file == INVALID_HANDLE_VALUE) return;
    handle_ = reinterpret_cast<intptr_t>(file);
    // Without regular_only any handle is kept, a pipe or console included, and stamp_ is not set.
    if (!regular_only) return;
    BY_HANDLE_FILE_INFORMATION info;
    // GetFileType comes first so only a disk file is asked for its information; a directory or
    // device is then refused by regular().
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) || !regular(info)) {
        CloseHandle(file);
        handle_ = CLOSED;
        return;
    }
    stamp_ = stamp_of(info);
}

ReadableFile::~ReadableFile() {
    if (is_open()) CloseHandle(as_handle(handle_));
}

long ReadableFile::read_some(char* out, size_t size) {
    if (!is_open()) return -1;
    DWORD got = 0;
    // ReadFile takes a DWORD count, so a larger request is cut to 1 GiB and the caller reads
    // again.
    const DWORD asked = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    if (!ReadFile(as_handle(handle_), out, asked, &got, nullptr)) {
        // A pipe whose writer has gone has simply ended.
        return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    return static_cast<long>(got);
}

bool ReadableFile::seek(long long offset) {
    LARGE_INTEGER to;
    to.QuadPart = offset;
    return is_open() && SetFilePointerEx(as_handle(handle_), to, nullptr, FILE_BEGIN);
}

bool is_terminal(std::FILE* stream) {
    DWORD mode;
    // GetConsoleMode succeeds only for a console handle, so a redirected stream is no terminal.
    return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &mode) != 0;
}

namespace {

// The C library tells a reader gone in the middle of one large write as a
// bad descriptor; a piece at a time, the failed write tells the broken pipe.
bool write_in_pieces(std::FILE* stream, const std::string& text) {
    constexpr size_t PIECE = 4096;
    for (size_t at = 0; at < text.size(); at += PIECE) {
        const size_t size = std::min(PIECE, text.size() - at);
        // A short fwrite ends the loop at once; 10000 bytes go as 4096, 4096 and 1808.
        if (std::fwrite(text.data() + at, 1, size, stream) != size) return false;
    }
    return true;
}

}   // namespace

bool write_text(std::FILE* stream, const std::string& text) {
    const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode;
    // Not a console, such as a file or pipe: the bytes go through the C library unchanged.
    if (!GetConsoleMode(console, &mode)) return write_in_pieces(stream, text);
    // Bytes still buffered in the stream must reach the console before the text written past them.
    if (std::fflush(stream) != 0) return false;
    const std::wstring wide = utf8_to_wide(text);
    // The console may take fewer characters than it is handed.
    for (size_t at = 0; at < wide.size();) {
        const DWORD asked = static_cast<DWORD>(std::min<size_t>(wide.size() - at, 8192));
        DWORD written = 0;
        // Zero characters written counts as failure, so the loop cannot spin.
        if (!WriteConsoleW(console, wide.data() + at, asked, &written, nullptr) || written == 0) {
            // Set so that a caller reading errno sees an I/O error rather than a stale value.
            errno = EIO;
            return false;
        }
        at += written;
    }
    return true;
}

bool reader_gone(int error_number) {
    // Read before anything else can change it; a gone reader shows as EPIPE from the C library or
    // as one of these pipe errors from Windows.
    const DWORD error = GetLastError();
    return error_number == EPIPE || error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ||
           error == ERROR_PIPE_NOT_CONNECTED;
}

unsigned long process_id() { return GetCurrentProcessId(); }

MadeFolder make_folder(const std::string& path) {
    if (CreateDirectoryW(utf8_to_wide(path).c_str(), nullptr)) return MadeFolder{FolderMade::made, {}};
    const DWORD error = GetLastError();
    // The name is already taken, which the caller tells apart from a failure.
    if (error == ERROR_ALREADY_EXISTS) return MadeFolder{FolderMade::exists, {}};
    return MadeFolder{FolderMade::failed, system_message(error)};
}

Refusal remove_folder(const std::string& path) {
    if (!RemoveDirectoryW(utf8_to_wide(path).c_str())) return refused();
    return {};
}

Refusal rename_replacing(const std::string& from, const std::string& to) {
    // A file already at `to` is replaced; write-through makes the call return only once the move
    // is flushed to disk.
    if (!MoveFileExW(utf8_to_wide(from).c_str(), utf8_to_wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return refused();
    }
    return {};
}

namespace {

// The WrittenFile open now, which a console control event's handler closes
// (on a thread of its own) before the file is removed.
std::atomic<intptr_t> written_file{-1};

}   // namespace

WrittenFile::WrittenFile(const std::string& path) {
    // Others may remove it while it is open, as an abnormal end does.
    const HANDLE file = CreateFileW(utf8_to_wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    handle_ = reinterpret_cast<intptr_t>(file);
    // Published so close_written_file_at_once can close it from the handler's thread.
    written_file.store(handle_);
}

WrittenFile::~WrittenFile() {
    // Closes only when the slot still held this handle, so a handle the handler already took and
    // closed is not closed twice.
    if (is_open() && written_file.exchange(CLOSED) == handle_) CloseHandle(as_handle(handle_));
}

bool WrittenFile::write(const char* data, size_t size) {
    while (size > 0) {
        // WriteFile takes a DWORD count, so each call asks for at most 1 GiB; a call that writes
        // nothing ends in failure rather than looping.
        const DWORD asked = static_cast<DWORD>(std::min<size_t>(size, 1 << 30));
        DWORD wrote = 0;
        if (!WriteFile(as_handle(handle_), data, asked, &wrote, nullptr) || wrote == 0) return false;
        data += wrote;
        size -= wrote;
    }
    return true;
}

void close_written_file_at_once() {
    // exchange takes the handle and empties the slot in one step, so the destructor and the
    // handler cannot both close it.
    const intptr_t handle = written_file.exchange(-1);
    if (handle != -1) CloseHandle(as_handle(handle));
}
