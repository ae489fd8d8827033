// Folders as the tree capture walks them: opened one from another, read
// whole in large blocks, known again by their identity. On POSIX a folder is
// a descriptor (openat, getdents64), so that a tree deeper than the path
// limit is walked whole; on Windows it is a path (FindFirstFileW).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Which folder it is: device and inode; on Windows the volume's serial
// number and the file index.
struct FolderIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FolderIdentity&) const = default;
};

// A link to a folder (a reparse point on Windows) is listed but not entered.
enum class EntryKind { file, folder, folder_link };

struct WalkEntry {
    std::string name;   // as the system spells it (UTF-8 on Windows)
    EntryKind kind;
    bool hidden;   // a leading dot on POSIX, the hidden attribute on Windows
};

struct FolderRead {
    std::vector<WalkEntry> entries;   // in the system's order
    bool whole = true;                // false when reading failed part of the way
};

class WalkFolder {
public:
    WalkFolder() = default;
    ~WalkFolder();
    WalkFolder(WalkFolder&& other) noexcept;
    WalkFolder& operator=(WalkFolder&& other) noexcept;
    WalkFolder(const WalkFolder&) = delete;
    WalkFolder& operator=(const WalkFolder&) = delete;

    // The current folder.
    static WalkFolder current();
    // The folder at the full path.
    static WalkFolder at(const std::string& path);
    bool is_open() const;
    FolderIdentity identity() const;
    // The entries but "." and "..". `buffer` is the reading's block, shared
    // by the walk.
    FolderRead read(std::vector<char>& buffer) const;

    // A subfolder to list under its line: not opened when it lies on
    // another file system than `device` (or, on POSIX, is no folder any
    // more); `unreadable` when it is there but cannot be opened.
    struct Subfolder;
    Subfolder subfolder(const std::string& name, unsigned long long device) const;
    // The folder `name` in this one, links not followed.
    WalkFolder named(const std::string& name) const;
    // The folder above.
    WalkFolder parent() const;

    // The label of the folder's file system (UTF-8; empty when it has none),
    // and its serial number as "XXXX-XXXX".
    std::string volume_label() const;
    std::string volume_serial() const;

private:
    explicit WalkFolder(intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    static constexpr intptr_t CLOSED = -1;
    intptr_t handle_ = CLOSED;   // a descriptor on POSIX; 0 for an open folder on Windows
    std::string path_;           // the folder's full path, on Windows
};

struct WalkFolder::Subfolder {
    WalkFolder folder;
    bool unreadable = false;
};
