/*
 * Manages the run's private folder that drive C: names map to. drive_c_create tries each temporary
 * folder in turn, clears abandoned PREFIX folders there and makes a private one. drive_c_sweep
 * only clears. drive_c_remove deletes the fixed files and the folder. DriveC::path rewrites "c:/"
 * or "c:\" names into it.
 */
#include "shell/drive_c.h"

#include <iterator>
#include <utility>

#include "platform/files.h"
#include "platform/private_folder.h"
#include "platform/program.h"

namespace {

constexpr const char* PREFIX = "ombrev-c-";

}   // namespace

void drive_c_sweep() {
    for (const TemporaryFolder& base : temporary_folders()) {
        // An unsafe temporary folder is skipped silently here, where creation fails instead.
        if (safe_from_others(base.real)) remove_abandoned_folders(base.real, PREFIX);
    }
}

Result<DriveC, std::string> drive_c_create() {
    using Made = Result<DriveC, std::string>;
    for (const TemporaryFolder& base : temporary_folders()) {
        // The first unsafe temporary folder ends the search, even if a later one would be safe.
        if (!safe_from_others(base.real)) {
            return Made::failed("the temporary folder " + base.named +
                                " can be changed by other users (written by others without the sticky bit, or "
                                "theirs); set TMPDIR to a folder of your own");
        }
        remove_abandoned_folders(base.real, PREFIX);
        std::string folder = make_private_folder(base.real, PREFIX);
        // An empty name means the folder could not be made, so the next temporary folder is tried.
        if (!folder.empty()) return DriveC(std::move(folder));
    }
    return Made::failed(std::string("no temporary folder can be made in ") + SYSTEM_WORDS.temporary_folders);
}

// Only the program's own fixed names are ever written in the folder. One
// still being written is closed first: Windows removes no open file.
void drive_c_remove() {
    static const char* const names[] = {"dir.txt", "temp.txt", "temp.obv"};
    close_written_file_at_once();
    remove_private_folder(names, std::size(names));
}

std::string DriveC::path(const std::string& name) const {
    // More than three bytes are required: "c:/" alone comes back unchanged, while "C:\temp.obv"
    // becomes the folder plus "/temp.obv".
    if (name.size() > 3 && (name[0] == 'c' || name[0] == 'C') && name[1] == ':' &&
        (name[2] == '/' || name[2] == '\\')) {
        return folder_.empty() ? std::string() : folder_ + "/" + name.substr(3);
    }
    return name;
}
