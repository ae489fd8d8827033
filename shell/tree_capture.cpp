#include "shell/tree_capture.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/folders.h"
#include "platform/walk_folder.h"
#include "shell/dir_listing.h"
#include "text/cp850.h"
#include "text/progress_sink.h"

namespace {

constexpr size_t OUTPUT_BLOCK = 1 << 20;
constexpr size_t DIRECTORY_BLOCK = 64 * 1024;

// The listing's lines, gathered into large blocks before they are written;
// each line is a step of progress. A stop asked for fails the output, as a
// full disk does: the walk ends and the capture is emptied.
class TreeOutput {
public:
    TreeOutput(std::ostream& out, ProgressSink& progress) : out_(out), progress_(progress) {
        block_.reserve(OUTPUT_BLOCK + 4096);
    }
    ~TreeOutput() { flush(); }
    TreeOutput(const TreeOutput&) = delete;
    TreeOutput& operator=(const TreeOutput&) = delete;

    void line(const std::string& prefix, const char* unit, const std::string& name) {
        progress_.progress();
        if (progress_.stop_asked()) out_.setstate(std::ios::failbit);
        block_ += prefix;
        block_ += unit;
        block_ += name;
        block_ += "\r\n";
        if (block_.size() >= OUTPUT_BLOCK) flush();
    }
    void line(const std::string& text) { line(text, "", ""); }
    // The output could not take a block (a full disk), or a stop was asked
    // for: the rest is lost.
    bool failed() const { return out_.fail(); }

private:
    void flush() {
        out_.write(block_.data(), static_cast<std::streamsize>(block_.size()));
        block_.clear();
    }

    std::ostream& out_;
    ProgressSink& progress_;
    std::string block_;
};

struct Folder {
    std::string shown;   // code page 850
    std::string name;    // as on disk
    bool enter;          // false for a link to a folder
};

struct Listing {
    std::vector<std::string> files;   // code page 850
    std::vector<Folder> folders;
};

// The folder that the capture leaves out: its name, and which folder it is.
struct LeftOut {
    std::string name;
    FolderIdentity identity;
};

LeftOut left_out_folder(const std::string& path) {
    size_t name = path.size();
    while (name > 0 && !is_path_separator(path[name - 1])) --name;
    if (name == 0 || name == path.size()) return {};
    return LeftOut{path.substr(name), WalkFolder::at(path).identity()};
}

bool is_left_out(const WalkFolder& folder, const WalkEntry& entry, const LeftOut& left_out) {
    return entry.kind == EntryKind::folder && !left_out.name.empty() && entry.name == left_out.name &&
           folder.named(entry.name).identity() == left_out.identity;
}

// The folder's visible entries, each group in the listing's order.
Listing read_listing(const WalkFolder& folder, std::vector<char>& buffer, int& unreadable, const LeftOut& left_out) {
    Listing listing;
    FolderRead read = folder.read(buffer);
    if (!read.whole) ++unreadable;
    for (WalkEntry& entry : read.entries) {
        if (entry.hidden || is_left_out(folder, entry, left_out)) continue;
        if (entry.kind == EntryKind::file) {
            listing.files.push_back(listed_name(entry.name.c_str()));
        } else {
            listing.folders.push_back(
                Folder{listed_name(entry.name.c_str()), std::move(entry.name), entry.kind == EntryKind::folder});
        }
    }
    std::sort(listing.files.begin(), listing.files.end(), name_less);
    std::sort(listing.folders.begin(), listing.folders.end(),
              [](const Folder& a, const Folder& b) { return name_less(a.shown, b.shown); });
    return listing;
}

// How many levels above the deepest keep their folders open. The walk holds
// no more descriptors than this, whatever the depth; a level further up is
// opened again from below when the walk comes back up to it.
constexpr size_t OPEN_LEVELS = 16;

// One folder of the walk's path from the chosen folder down: its
// subfolders still to be listed, the folder while it is kept open, and who
// it is, so that it can be found again from below.
struct Level {
    std::string name;
    FolderIdentity identity;
    std::vector<Folder> folders;
    WalkFolder folder;   // closed while far above, or when it could not be found again
    size_t next = 0;     // the subfolder to list next
};

struct Walk {
    TreeOutput& output;
    unsigned long long device;   // the chosen folder's file system
    std::vector<char> buffer;    // shared by every folder's reading
    std::vector<Level> levels;
    std::string prefix;   // the branches of the levels above
    int unreadable = 0;   // folders that could not be read
    LeftOut left_out;     // the program's own folder
};

// A subfolder to list under its line, or a closed one when nothing is
// listed under it: it is a link, it lies on another file system, or it
// cannot be read.
WalkFolder open_subfolder(Walk& walk, const WalkFolder& parent, const Folder& folder) {
    if (!folder.enter) return {};
    if (!parent.is_open()) {
        ++walk.unreadable;
        return {};
    }
    WalkFolder::Subfolder sub = parent.subfolder(folder.name, walk.device);
    if (sub.unreadable) ++walk.unreadable;
    return std::move(sub.folder);
}

// Reads the folder, lists its files and makes it the deepest level; the
// level that then lies too far above it gives up its folder. The chosen
// folder (level 0) is kept open throughout.
void enter_level(Walk& walk, WalkFolder folder, const std::string& name) {
    Listing listing = read_listing(folder, walk.buffer, walk.unreadable, walk.left_out);
    const char* unit = listing.folders.empty() ? "    " : "|   ";
    for (const std::string& file : listing.files) walk.output.line(walk.prefix, unit, file);
    if (!listing.files.empty()) walk.output.line(walk.prefix, unit, "");
    const FolderIdentity identity = folder.identity();
    walk.levels.push_back(Level{name, identity, std::move(listing.folders), std::move(folder)});
    if (walk.levels.size() > OPEN_LEVELS + 1) walk.levels[walk.levels.size() - 1 - OPEN_LEVELS].folder = WalkFolder();
}

bool same_folder(const WalkFolder& folder, const Level& level) {
    return folder.is_open() && folder.identity() == level.identity;
}

// Level `index`'s folder again, from the level just below it: that one's
// parent, or when that is no longer the same folder (something was moved
// meanwhile), the path of names from the nearest open level above. A closed
// folder when it cannot be found.
WalkFolder reopen_level(const Walk& walk, size_t index, const WalkFolder& below) {
    WalkFolder parent = below.is_open() ? below.parent() : WalkFolder();
    if (same_folder(parent, walk.levels[index])) return parent;
    size_t open_above = index;
    while (!walk.levels[open_above].folder.is_open()) --open_above;   // the chosen folder's is always open
    WalkFolder folder = walk.levels[open_above].folder.named(walk.levels[open_above + 1].name);
    for (size_t i = open_above + 1; i <= index && folder.is_open(); ++i) {
        if (!same_folder(folder, walk.levels[i])) return {};
        if (i < index) folder = folder.named(walk.levels[i + 1].name);
    }
    return folder;
}

// Lists the chosen folder: each folder's files, then each subfolder's line
// followed by its own listing. Returns whether the folder had subfolders.
bool list_tree(Walk& walk, WalkFolder root) {
    enter_level(walk, std::move(root), "");
    const bool any = !walk.levels.front().folders.empty();
    while (!walk.output.failed() &&
           (walk.levels.size() > 1 || walk.levels.back().next < walk.levels.back().folders.size())) {
        Level& level = walk.levels.back();
        if (level.next == level.folders.size()) {
            Level& parent = walk.levels[walk.levels.size() - 2];
            if (!parent.folder.is_open()) parent.folder = reopen_level(walk, walk.levels.size() - 2, level.folder);
            walk.levels.pop_back();
            walk.prefix.resize(walk.prefix.size() - 4);
            continue;
        }
        const Folder folder = std::move(level.folders[level.next++]);
        const bool last = level.next == level.folders.size();
        walk.output.line(walk.prefix, last ? "\\---" : "+---", folder.shown);
        WalkFolder child = open_subfolder(walk, level.folder, folder);
        if (!child.is_open()) continue;
        walk.prefix += last ? "    " : "|   ";
        enter_level(walk, std::move(child), folder.name);
    }
    return any;
}

void write_heading(TreeOutput& output, const WalkFolder& root) {
    const std::string label = utf8_to_cp850(root.volume_label());
    output.line(label.empty() ? "Elenco del percorso delle cartelle"
                              : "Elenco del percorso delle cartelle per il volume " + label);
    output.line("Numero di serie del volume: " + root.volume_serial());
}

}   // namespace

int tree_capture(std::ostream& out, const std::string& left_out, ProgressSink& progress) {
    TreeOutput output(out, progress);
    WalkFolder root = WalkFolder::current();
    const bool opened = root.is_open();
    write_heading(output, root);
    output.line(".");
    Walk walk{output, root.identity().device, std::vector<char>(DIRECTORY_BLOCK), {}, {}, 0, left_out_folder(left_out)};
    if (!opened || !list_tree(walk, std::move(root))) {
        output.line("Nessuna sottocartella esistente ");
        output.line("");
    }
    return walk.unreadable + (opened ? 0 : 1);
}
