/*
 * Builds the browser's entry table through files on drive C:. list_entries has the shell write
 * c:/dir.txt. For a long-name listing, dir_wash writes a filtered copy to c:/temp.txt and renames
 * it back over the listing. read_entries then reads the file back, and is_folder asks the file
 * system about one shown name at a time.
 */
#include "browser/listing.h"

#include <algorithm>
#include <fstream>

#include "platform/folders.h"
#include "screen/conio.h"
#include "shell/drive_c.h"
#include "shell/shell.h"
#include "text/cp850.h"
#include "text/textfile.h"

namespace {

const char* const LISTING = "c:/dir.txt";
const char* const CLEANING = "c:/temp.txt";

// Lines 1 and 2 are the long-name lister's headings; after them only names
// are kept.
bool kept_by_cleaning(long number, const std::string& line) {
    // Numbering starts at 1, so the first two lines are always dropped, whatever they hold.
    if (number <= 2) return false;
    return !line.empty() && line[0] != '.' && line[0] != ' ';
}

}   // namespace

bool list_entries(const Shell& shell, ListingMode mode, std::vector<std::string>& entries) {
    entries.clear();
    const ShellReply reply =
        shell.system(mode == ListingMode::normal ? "dir *.* /b /a > c:/dir.txt" : "ldir /b /a > c:/dir.txt");
    cprintf("%s", reply.messages.c_str());
    if (!reply.written || (mode == ListingMode::long_names && !dir_wash(shell))) return false;
    entries = read_entries(shell.drive_c());
    return true;
}

bool dir_wash(const Shell& shell) {
    const DriveC& drive_c = shell.drive_c();
    bool written = false;
    {
        TextReader in(drive_c.path(LISTING));
        if (!in.is_open()) return false;
        std::ofstream out(drive_c.path(CLEANING), std::ios::binary | std::ios::trunc);
        if (!out) return false;
        std::string line;
        bool ended = false;
        for (long number = 1; in.next_line(line, ended); ++number) {
            if (!kept_by_cleaning(number, line)) continue;
            out << line;
            // A last line without a line end is copied without one, so read_entries still leaves
            // it out.
            if (ended) out << "\r\n";
        }
        out.close();
        written = !out.fail();
    }
    if (!written) {
        remove_file(drive_c.path(CLEANING));
        return false;
    }
    // The listing is replaced only after its cleaned copy was written whole; the shell's messages
    // from del and rename are printed.
    cprintf("%s", shell.system("del c:\\dir.txt").messages.c_str());
    cprintf("%s", shell.system("rename c:\\temp.txt dir.txt").messages.c_str());
    return true;
}

std::vector<std::string> read_entries(const DriveC& drive_c) {
    std::vector<std::string> entries;
    TextReader in(drive_c.path(LISTING));
    std::string line;
    bool ended = false;
    while (in.next_line(line, ended) && ended) entries.push_back(line);
    return entries;
}

bool is_folder(const std::string& name) {
    const PathKind kind = path_kind(cp850_to_utf8(name));
    if (kind != PathKind::missing) return kind == PathKind::folder;
    // For a name the file system cannot find, "readme" is taken for a folder and "a.txt" for a
    // file.
    return check_ch('.', name) == 0;
}

int check_ch(char ch, const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), ch)); }
