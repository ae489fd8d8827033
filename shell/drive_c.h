// The program's private stand-in for drive C:: a folder made at start
// (mode 0700, under $TMPDIR, or /tmp when that is unset, empty or cannot be
// written) and removed when the program ends, so that the fixed temporary
// names "c:/dir.txt", "c:\temp.obv" and so on never meet another run's
// files. The run holds a lock on its folder while it lives; a run that
// starts removes the folders of runs that were killed (no lock held).
// A temporary folder that another user could change (one of its folders
// written by others without the sticky bit, or owned by another user but
// root) is refused: there the private folder could be moved aside and
// replaced while the program writes into it. On Windows the folder is made
// under the user's temporary folder (GetTempPathW); platform/private_folder.h
// holds the system's side.
#pragma once
#include <string>
#include <utility>

#include "text/result.h"

// The run's folder, as its owner (the program's start, a test) holds it and
// hands it to the interpreter (shell/shell.h).
class DriveC {
public:
    // No folder: every name on drive C: leads nowhere.
    DriveC() = default;
    explicit DriveC(std::string folder) : folder_(std::move(folder)) {}

    // The folder itself, empty when there is none.
    const std::string& folder() const { return folder_; }
    // The real path for a name such as "c:/dir.txt" or "c:\temp.obv" (empty,
    // so that nothing can be written, while there is no folder); other names
    // are returned unchanged.
    std::string path(const std::string& name) const;

private:
    std::string folder_;
};

// Removes killed runs' folders, then makes the folder; tells why not when
// the temporary folder may not be used or neither it nor /tmp can take it.
Result<DriveC, std::string> drive_c_create();
// Removes the folders of killed runs in the temporary folder (and /tmp)
// without making one, for a run that needs none.
void drive_c_sweep();
// Removes the folder and the files in it. Safe to call from a signal handler:
// the folder it removes is kept, for the abnormal end's handler, by
// platform/private_folder.h.
void drive_c_remove();
