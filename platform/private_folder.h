// A private folder of the running program in the system's temporary
// folder, locked for as long as the program lives, so that a later run can
// tell the folders of runs that were killed (no lock held) and remove them.
// On POSIX the folder itself is locked (flock); on Windows a file in it
// (LockFileEx).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// A temporary folder as named (for messages) and as its real path.
struct TemporaryFolder {
    std::string named;
    std::string real;
};
// The temporary folders to try, in order: on POSIX $TMPDIR's, then /tmp
// (those that are no folder are left out); on Windows GetTempPathW's.
std::vector<TemporaryFolder> temporary_folders();

// No one but the user and root can rename or replace what lies in the
// folder (an absolute path without links), nor in any folder above: no
// folder on the way is written by others without the sticky bit, or owned
// by another user but root. On Windows the user's temporary folder is
// taken as the user's own.
bool safe_from_others(const std::string& folder);

// Removes the folders in `base` whose names are `prefix` and six characters,
// the user's own, that no running program holds locked, with the files in
// them.
void remove_abandoned_folders(const std::string& base, const char* prefix);

// Makes a new folder, `prefix` and six characters, in `base`, private to the
// user, and locks it; its path, or empty when none could be made.
std::string make_private_folder(const std::string& base, const char* prefix);

// Removes the files `names` from the folder made, then the folder, and gives
// up its lock. Async-signal-safe on POSIX.
void remove_private_folder(const char* const* names, size_t count);
