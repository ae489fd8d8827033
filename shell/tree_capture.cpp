#include "shell/tree_capture.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "shell/dir_listing.h"
#include "text/cp850.h"

namespace {

constexpr size_t OUTPUT_BLOCK = 1 << 20;
constexpr size_t DIRECTORY_BLOCK = 64 * 1024;
const char* const LABELS = "/dev/disk/by-label";

// The listing's lines, gathered into large blocks before they are written.
// The lines of the capture under way, for a progress line drawn elsewhere.
std::atomic<unsigned long long> lines_so_far{0};

class TreeOutput {
public:
    explicit TreeOutput(std::ostream& out) : out_(out) { block_.reserve(OUTPUT_BLOCK + 4096); }
    ~TreeOutput() { flush(); }
    TreeOutput(const TreeOutput&) = delete;
    TreeOutput& operator=(const TreeOutput&) = delete;

    void line(const std::string& prefix, const char* unit, const std::string& name) {
        lines_so_far.fetch_add(1, std::memory_order_relaxed);
        block_ += prefix;
        block_ += unit;
        block_ += name;
        block_ += "\r\n";
        if (block_.size() >= OUTPUT_BLOCK) flush();
    }
    void line(const std::string& text) { line(text, "", ""); }
    // The output could not take a block (a full disk): the rest is lost.
    bool failed() const { return out_.fail(); }

private:
    void flush() {
        out_.write(block_.data(), static_cast<std::streamsize>(block_.size()));
        block_.clear();
    }

    std::ostream& out_;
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

bool is_folder_link(int folder_fd, const char* name) {
    struct stat target;
    return fstatat(folder_fd, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
}

// Sorts one entry into the folder's files or subfolders.
void add_entry(Listing& listing, int folder_fd, const char* name, unsigned char type) {
    if (type == DT_UNKNOWN) {
        struct stat info;
        if (fstatat(folder_fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            type = DT_REG;
        } else if (S_ISDIR(info.st_mode)) {
            type = DT_DIR;
        } else if (S_ISLNK(info.st_mode)) {
            type = DT_LNK;
        }
    }
    if (type == DT_DIR) {
        listing.folders.push_back(Folder{listed_name(name), name, true});
    } else if (type == DT_LNK && is_folder_link(folder_fd, name)) {
        listing.folders.push_back(Folder{listed_name(name), name, false});
    } else {
        listing.files.push_back(listed_name(name));
    }
}

// The folder's visible entries, each group in the listing's order.
Listing read_listing(int folder_fd, std::vector<char>& buffer, int& unreadable) {
    Listing listing;
    for (;;) {
        const ssize_t got = getdents64(folder_fd, buffer.data(), buffer.size());
        if (got < 0) ++unreadable;   // listed as far as it could be read
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
            at += entry->d_reclen;
            if (entry->d_name[0] == '.') continue;   // hidden, and the folder and its parent
            add_entry(listing, folder_fd, entry->d_name, entry->d_type);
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
// subfolders still to be listed, its descriptor while it is kept open, and
// who it is, so that it can be found again from below.
struct Level {
    std::string name;
    dev_t device;
    ino_t inode;
    std::vector<Folder> folders;
    int fd;            // -1 while closed, or when it could not be found again
    size_t next = 0;   // the subfolder to list next
};

struct Walk {
    TreeOutput& output;
    int root_fd;
    dev_t device;               // the chosen folder's file system
    std::vector<char> buffer;   // shared by every folder's reading
    std::vector<Level> levels;
    std::string prefix;   // the branches of the levels above
    int unreadable = 0;   // folders that could not be read
};

bool same_folder(int fd, const Level& level) {
    struct stat info;
    return fd >= 0 && fstat(fd, &info) == 0 && info.st_dev == level.device && info.st_ino == level.inode;
}

int open_folder(int parent_fd, const char* name) {
    return openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

void close_folder(const Walk& walk, int fd) {
    if (fd >= 0 && fd != walk.root_fd) close(fd);
}

// A subfolder to list under its line, or -1 when nothing is listed under
// it: it is a link, it lies on another file system, or it cannot be read.
int open_subfolder(Walk& walk, int parent_fd, const Folder& folder, struct stat& info) {
    if (!folder.enter) return -1;
    if (parent_fd < 0) {
        ++walk.unreadable;
        return -1;
    }
    if (fstatat(parent_fd, folder.name.c_str(), &info, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0 ||
        info.st_dev != walk.device) {
        return -1;
    }
    const int fd = open_folder(parent_fd, folder.name.c_str());
    if (fd < 0) ++walk.unreadable;
    return fd;
}

// Reads the folder, lists its files and makes it the deepest level; the
// level that then lies too far above it gives up its descriptor.
void enter_level(Walk& walk, int fd, const std::string& name, const struct stat& info) {
    Listing listing = read_listing(fd, walk.buffer, walk.unreadable);
    const char* unit = listing.folders.empty() ? "    " : "|   ";
    for (const std::string& file : listing.files) walk.output.line(walk.prefix, unit, file);
    if (!listing.files.empty()) walk.output.line(walk.prefix, unit, "");
    walk.levels.push_back(Level{name, info.st_dev, info.st_ino, std::move(listing.folders), fd});
    if (walk.levels.size() > OPEN_LEVELS + 1) {
        Level& far = walk.levels[walk.levels.size() - 1 - OPEN_LEVELS];
        close_folder(walk, far.fd);
        far.fd = -1;
    }
}

// Level `index`'s folder again, from the level just below it: that one's
// "..", or when that is no longer the same folder (something was moved
// meanwhile), the path of names from the nearest open level above. -1 when
// it cannot be found.
int reopen_level(const Walk& walk, size_t index, int below_fd) {
    const int parent = below_fd >= 0 ? open_folder(below_fd, "..") : -1;
    if (same_folder(parent, walk.levels[index])) return parent;
    if (parent >= 0) close(parent);
    size_t open_above = index;
    while (walk.levels[open_above].fd < 0) --open_above;   // the chosen folder's is always open
    int fd = walk.levels[open_above].fd;
    for (size_t i = open_above + 1; i <= index && fd >= 0; ++i) {
        const int next = open_folder(fd, walk.levels[i].name.c_str());
        if (i > open_above + 1) close(fd);
        fd = next;
        if (fd >= 0 && !same_folder(fd, walk.levels[i])) {
            close(fd);
            fd = -1;
        }
    }
    return fd;
}

// Lists the chosen folder: each folder's files, then each subfolder's line
// followed by its own listing. Returns whether the folder had subfolders.
bool list_tree(Walk& walk, const struct stat& root) {
    enter_level(walk, walk.root_fd, "", root);
    const bool any = !walk.levels.front().folders.empty();
    while (!walk.output.failed() &&
           (walk.levels.size() > 1 || walk.levels.back().next < walk.levels.back().folders.size())) {
        Level& level = walk.levels.back();
        if (level.next == level.folders.size()) {
            Level& parent = walk.levels[walk.levels.size() - 2];
            if (parent.fd < 0) parent.fd = reopen_level(walk, walk.levels.size() - 2, level.fd);
            close_folder(walk, level.fd);
            walk.levels.pop_back();
            walk.prefix.resize(walk.prefix.size() - 4);
            continue;
        }
        const Folder folder = std::move(level.folders[level.next++]);
        const bool last = level.next == level.folders.size();
        walk.output.line(walk.prefix, last ? "\\---" : "+---", folder.shown);
        struct stat info;
        const int child = open_subfolder(walk, level.fd, folder, info);
        if (child < 0) continue;
        walk.prefix += last ? "    " : "|   ";
        enter_level(walk, child, folder.name, info);
    }
    for (size_t i = 1; i < walk.levels.size(); ++i) close_folder(walk, walk.levels[i].fd);
    return any;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// udev writes the unsafe bytes of a label (blanks, slashes) as \xNN.
std::string unescape_label(const std::string& text) {
    std::string label;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i + 3 < text.size() && text[i] == '\\' && text[i + 1] == 'x' && hex_digit(text[i + 2]) >= 0 &&
            hex_digit(text[i + 3]) >= 0) {
            label += static_cast<char>(hex_digit(text[i + 2]) * 16 + hex_digit(text[i + 3]));
            i += 3;
        } else {
            label += text[i];
        }
    }
    return label;
}

// The label of the file system on the device, empty when it has none.
std::string volume_label(dev_t device) {
    std::unique_ptr<DIR, int (*)(DIR*)> labels(opendir(LABELS), closedir);
    if (!labels) return {};
    while (const dirent* entry = readdir(labels.get())) {
        if (entry->d_name[0] == '.') continue;
        struct stat info;
        const std::string link = std::string(LABELS) + "/" + entry->d_name;
        if (stat(link.c_str(), &info) == 0 && S_ISBLK(info.st_mode) && info.st_rdev == device) {
            return utf8_to_cp850(unescape_label(entry->d_name));
        }
    }
    return {};
}

// The file system's id as the volume's serial number, "XXXX-XXXX".
std::string volume_serial(int folder_fd) {
    struct statvfs info;
    const unsigned long id = fstatvfs(folder_fd, &info) == 0 ? info.f_fsid : 0;
    char serial[16];
    std::snprintf(serial, sizeof serial, "%04lX-%04lX", (id >> 16) & 0xFFFF, id & 0xFFFF);
    return serial;
}

void write_heading(TreeOutput& output, int root_fd, dev_t device) {
    const std::string label = volume_label(device);
    output.line(label.empty() ? "Elenco del percorso delle cartelle"
                              : "Elenco del percorso delle cartelle per il volume " + label);
    output.line("Numero di serie del volume: " + volume_serial(root_fd));
}

}   // namespace

int tree_capture(std::ostream& out) {
    lines_so_far.store(0, std::memory_order_relaxed);
    TreeOutput output(out);
    const int root_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat root;
    if (root_fd < 0 || fstat(root_fd, &root) != 0) root.st_dev = 0;
    write_heading(output, root_fd, root.st_dev);
    output.line(".");
    Walk walk{output, root_fd, root.st_dev, std::vector<char>(DIRECTORY_BLOCK), {}, {}};
    if (root_fd < 0 || !list_tree(walk, root)) {
        output.line("Nessuna sottocartella esistente ");
        output.line("");
    }
    if (root_fd >= 0) close(root_fd);
    return walk.unreadable + (root_fd < 0 ? 1 : 0);
}

unsigned long long tree_capture_lines() { return lines_so_far.load(std::memory_order_relaxed); }
