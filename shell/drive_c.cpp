#include "shell/drive_c.h"

#include <iterator>

#include "platform/files.h"
#include "platform/private_folder.h"
#include "platform/program.h"

namespace {

constexpr const char* PREFIX = "ombrev-c-";

// The run's folder, empty before drive_c_create.
std::string folder;

}   // namespace

void drive_c_sweep() {
    for (const TemporaryFolder& base : temporary_folders()) {
        if (safe_from_others(base.real)) remove_abandoned_folders(base.real, PREFIX);
    }
}

Result<Done, std::string> drive_c_create() {
    using Made = Result<Done, std::string>;
    for (const TemporaryFolder& base : temporary_folders()) {
        if (!safe_from_others(base.real)) {
            return Made::failed("the temporary folder " + base.named +
                                " can be changed by other users (written by others without the sticky bit, or "
                                "theirs); set TMPDIR to a folder of your own");
        }
        remove_abandoned_folders(base.real, PREFIX);
        folder = make_private_folder(base.real, PREFIX);
        if (!folder.empty()) return Done{};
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

const std::string& drive_c_folder() { return folder; }

std::string drive_c_path(const std::string& name) {
    if (name.size() > 3 && (name[0] == 'c' || name[0] == 'C') && name[1] == ':' &&
        (name[2] == '/' || name[2] == '\\')) {
        return folder.empty() ? std::string() : folder + "/" + name.substr(3);
    }
    return name;
}
