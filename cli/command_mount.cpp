#include "cli/command_mount.h"

#define FUSE_USE_VERSION 34
#include <fuse_lowlevel.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "cli/catalogue.h"
#include "cli/command_ls.h"
#include "cli/output_filter.h"
#include "ending/ending.h"
#include "engine/folder_index.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace {

// What the kernel may keep of a name or an attribute before asking again:
// an archive changed shows within this many seconds.
constexpr double KEPT_SECONDS = 1.0;
// The folders listed last, kept for the lookups of their entries that
// follow a listing.
constexpr size_t LISTINGS_KEPT = 8;
// The paths of the entries looked up last; one not kept any more is read
// back from its archive.
constexpr size_t PATHS_KEPT = 8192;

// An inode number holds all there is to know of its entry, so that the
// file system keeps nothing for each entry the kernel knows: the medium's
// slot (an archive as it is now; a changed archive takes another slot and
// its old entries are gone), whether the entry is a folder, its depth
// below the medium's top and the first line of its archive that names it.
// The medium's top is depth 0, line 0; the catalogue is FUSE_ROOT_ID.
constexpr unsigned SLOT_SHIFT = 48;
constexpr fuse_ino_t FOLDER_BIT = fuse_ino_t{1} << 47;
constexpr unsigned DEPTH_SHIFT = 32;
constexpr uint64_t DEPTH_MAX = (uint64_t{1} << 15) - 1;
constexpr size_t SLOTS_MAX = (size_t{1} << 16) - 1;

struct Entry {
    size_t slot = 0;
    bool folder = false;
    size_t depth = 0;
    uint32_t line = 0;
};

fuse_ino_t inode(const Entry& e) {
    return fuse_ino_t{e.slot} << SLOT_SHIFT | (e.folder ? FOLDER_BIT : 0) | fuse_ino_t{e.depth} << DEPTH_SHIFT | e.line;
}

Entry entry_of(fuse_ino_t ino) {
    return Entry{static_cast<size_t>(ino >> SLOT_SHIFT), (ino & FOLDER_BIT) != 0,
                 static_cast<size_t>((ino >> DEPTH_SHIFT) & DEPTH_MAX), static_cast<uint32_t>(ino)};
}

// An entry of a folder as readdir hands it out.
struct DirEntry {
    std::string name;
    fuse_ino_t ino;
    bool folder;
};

// The file system: the media and their slots, their indexes, the folders
// listed last and the paths of the entries looked up last.
class CatalogueTree {
public:
    // The entry's attributes; an errno when it is gone or cannot be read.
    Result<struct stat, int> attributes(fuse_ino_t ino) {
        using Attributes = Result<struct stat, int>;
        if (ino == FUSE_ROOT_ID) return stat_of(true, ino, catalogue_time());
        const Entry e = entry_of(ino);
        const std::optional<ArchiveStamp> stamp = current(e.slot);
        if (!stamp) return Attributes::failed(ENOENT);
        return stat_of(e.folder, ino, stamp->mtime_ns);
    }

    // The entry named `name` in the folder `parent`, counted as known to
    // the kernel.
    Result<struct stat, int> look_up(fuse_ino_t parent, const std::string& name) {
        using Found = Result<struct stat, int>;
        if (parent == FUSE_ROOT_ID) {
            const std::optional<size_t> slot = medium_slot(name);
            if (!slot) return Found::failed(slot_trouble_);
            return known(inode(Entry{*slot, true, 0, 0}));
        }
        const Entry folder = entry_of(parent);
        if (!folder.folder) return Found::failed(ENOTDIR);
        if (folder.depth == DEPTH_MAX) return Found::failed(ENAMETOOLONG);
        const Result<const Listed*, int> listed = listing(parent);
        if (!listed.ok()) return Found::failed(listed.why());
        const Listed& of = *listed.value();
        const auto at = of.by_name.find(name);
        if (at == of.by_name.end()) return Found::failed(ENOENT);
        const FolderEntry& found = of.entries[at->second];
        const fuse_ino_t ino = inode(Entry{folder.slot, found.folder, folder.depth + 1, of.lines[at->second]});
        std::vector<std::string> path = of.path;
        path.push_back(found.name);
        keep_path(ino, std::move(path));
        return known(ino);
    }

    // The kernel forgets `count` lookups of the entry: a slot of an archive
    // changed since, and no longer known to the kernel, is free again.
    void forget(fuse_ino_t ino, uint64_t count) {
        if (ino == FUSE_ROOT_ID) return;
        const size_t slot = entry_of(ino).slot;
        if (slot < slots_.size()) slots_[slot].lookups -= std::min(slots_[slot].lookups, count);
    }

    // The folder's entries, as readdir hands them out.
    Result<std::vector<DirEntry>, int> folder_entries(fuse_ino_t ino) {
        using Entries = Result<std::vector<DirEntry>, int>;
        std::vector<DirEntry> entries{{".", ino, true}, {"..", ino, true}};
        if (ino == FUSE_ROOT_ID) {
            for (const ListedArchive& archive : archives()) {
                const std::optional<size_t> slot = archive_slot(archive.on_disk);
                if (slot)
                    entries.push_back(DirEntry{medium_name(archive.on_disk), inode(Entry{*slot, true, 0, 0}), true});
            }
            return entries;
        }
        const Entry folder = entry_of(ino);
        if (!folder.folder) return Entries::failed(ENOTDIR);
        const Result<const Listed*, int> listed = listing(ino);
        if (!listed.ok()) return Entries::failed(listed.why());
        const Listed& of = *listed.value();
        for (size_t i = 0; i < of.entries.size(); ++i) {
            const FolderEntry& entry = of.entries[i];
            // A name the kernel cannot take ("." or "..", a "/" of a flat
            // list's name) is left out.
            if (entry.name == "." || entry.name == ".." || entry.name.find('/') != std::string::npos) continue;
            entries.push_back(DirEntry{
                entry.name,
                inode(Entry{folder.slot, entry.folder, std::min<size_t>(folder.depth + 1, DEPTH_MAX), of.lines[i]}),
                entry.folder});
        }
        return entries;
    }

private:
    // The entry's attributes, handed to the kernel: one lookup more of its
    // slot.
    Result<struct stat, int> known(fuse_ino_t ino) {
        Result<struct stat, int> found = attributes(ino);
        if (found.ok()) ++slots_[entry_of(ino).slot].lookups;
        return found;
    }

    // An archive as it was when its medium was looked up; `lookups` counts
    // its entries the kernel knows.
    struct Slot {
        std::string archive;
        ArchiveStamp stamp;
        uint64_t lookups = 0;
        bool gone = false;
    };
    struct Listed {
        fuse_ino_t ino;
        std::vector<std::string> path;
        std::vector<FolderEntry> entries;
        std::vector<uint32_t> lines;
        std::unordered_map<std::string, size_t> by_name;
    };

    static struct stat stat_of(bool folder, fuse_ino_t ino, long long mtime_ns) {
        struct stat st = {};
        st.st_ino = ino;
        st.st_mode = folder ? (S_IFDIR | 0555) : (S_IFREG | 0444);
        st.st_nlink = folder ? 2 : 1;
        st.st_uid = getuid();
        st.st_gid = getgid();
        st.st_mtim.tv_sec = mtime_ns / 1000000000;
        st.st_mtim.tv_nsec = mtime_ns % 1000000000;
        st.st_ctim = st.st_mtim;
        st.st_atim = st.st_mtim;
        return st;
    }

    long long catalogue_time() const {
        const std::optional<FileStamp> stamp = file_stamp(".");
        return stamp ? stamp->mtime_ns : 0;
    }

    // The catalogue's archives, read again when the folder changes.
    const std::vector<ListedArchive>& archives() {
        const std::optional<FileStamp> now = file_stamp(".");
        if (!now || !folder_stamp_ || *now != *folder_stamp_) {
            archives_ = catalogue_archives();
            folder_stamp_ = now;
        }
        return archives_;
    }

    // The stamp of the slot's archive while it is the one the slot was
    // given for; none once it changed or went.
    std::optional<ArchiveStamp> current(size_t slot) {
        if (slot == 0 || slot >= slots_.size() || slots_[slot].gone) return std::nullopt;
        const std::optional<ArchiveStamp> now = archive_stamp(slots_[slot].archive);
        if (now && *now == slots_[slot].stamp) return now;
        slots_[slot].gone = true;
        return std::nullopt;
    }

    // The slot of the medium's archive as it is now; none (slot_trouble_
    // tells why) when there is no such medium.
    std::optional<size_t> medium_slot(const std::string& name) {
        slot_trouble_ = ENOENT;
        const std::vector<ListedArchive>& all = archives();
        const auto archive = std::find_if(all.begin(), all.end(),
                                          [&](const ListedArchive& a) { return medium_name(a.on_disk) == name; });
        if (archive == all.end()) return std::nullopt;
        return archive_slot(archive->on_disk);
    }

    // The slot of the archive as it is now, given anew when it changed: to
    // a slot of an archive gone that the kernel no longer knows, else a new
    // one.
    std::optional<size_t> archive_slot(const std::string& archive) {
        const auto last = slot_of_.find(archive);
        if (last != slot_of_.end() && current(last->second)) return last->second;
        const std::optional<ArchiveStamp> stamp = archive_stamp(archive);
        if (!stamp) return std::nullopt;
        Slot made{archive, *stamp, 0, false};
        const auto free =
            std::find_if(slots_.begin() + 1, slots_.end(), [](const Slot& s) { return s.gone && s.lookups == 0; });
        size_t slot = slots_.size();
        if (free != slots_.end()) {
            slot = static_cast<size_t>(free - slots_.begin());
            forget_slot(slot);
            *free = std::move(made);
        } else if (slots_.size() > SLOTS_MAX) {
            slot_trouble_ = ENFILE;
            return std::nullopt;
        } else {
            slots_.push_back(std::move(made));
        }
        slot_of_.insert_or_assign(archive, slot);
        return slot;
    }

    // Drops what is kept of the entries of a slot given to another archive.
    void forget_slot(size_t slot) {
        if (const auto named = slot_of_.find(slots_[slot].archive); named != slot_of_.end() && named->second == slot)
            slot_of_.erase(named);
        std::erase_if(paths_, [&](const auto& kept) { return entry_of(kept.first).slot == slot; });
        listings_.remove_if([&](const Listed& kept) { return entry_of(kept.ino).slot == slot; });
    }

    void keep_path(fuse_ino_t ino, std::vector<std::string> path) {
        if (paths_.size() >= PATHS_KEPT) paths_.clear();
        paths_.insert_or_assign(ino, std::move(path));
    }

    // The path of a folder of a medium from the medium's top.
    Result<std::vector<std::string>, int> path_of(const Entry& folder, fuse_ino_t ino) {
        using Path = Result<std::vector<std::string>, int>;
        if (folder.depth == 0) return std::vector<std::string>{};
        if (const auto kept = paths_.find(ino); kept != paths_.end()) return kept->second;
        Result<std::vector<std::string>, IndexTrouble> read =
            indexes_.path_at(slots_[folder.slot].archive, folder.line, folder.depth);
        if (!read.ok()) return Path::failed(read.why() == IndexTrouble::changed ? ENOENT : EIO);
        keep_path(ino, read.value());
        return read.value();
    }

    // The folder's listing, from those kept while its slot holds; ENOENT
    // when it is gone, EIO when its archive cannot be read.
    Result<const Listed*, int> listing(fuse_ino_t ino) {
        using Found = Result<const Listed*, int>;
        const Entry folder = entry_of(ino);
        if (!current(folder.slot)) return Found::failed(ENOENT);
        for (auto kept = listings_.begin(); kept != listings_.end(); ++kept) {
            if (kept->ino == ino) {
                listings_.splice(listings_.begin(), listings_, kept);
                return &listings_.front();
            }
        }
        Result<std::vector<std::string>, int> path = path_of(folder, ino);
        if (!path.ok()) return Found::failed(path.why());
        Result<FolderListing, IndexTrouble> listed = indexes_.list(slots_[folder.slot].archive, path.value());
        if (!listed.ok()) return Found::failed(listed.why() == IndexTrouble::changed ? ENOENT : EIO);
        if (!listed.value().exists) return Found::failed(ENOENT);
        Listed made{
            ino, std::move(path.value()), std::move(listed.value().entries), std::move(listed.value().lines), {}};
        made.by_name.reserve(made.entries.size());
        for (size_t i = 0; i < made.entries.size(); ++i) made.by_name.try_emplace(made.entries[i].name, i);
        listings_.push_front(std::move(made));
        if (listings_.size() > LISTINGS_KEPT) listings_.pop_back();
        return &listings_.front();
    }

    FolderIndexes indexes_{FolderIndex::Spelling::utf8};
    std::vector<Slot> slots_ = std::vector<Slot>(1);    // slot 0 is none
    std::unordered_map<std::string, size_t> slot_of_;   // each archive's last slot
    int slot_trouble_ = ENOENT;
    std::list<Listed> listings_;
    std::unordered_map<fuse_ino_t, std::vector<std::string>> paths_;
    std::vector<ListedArchive> archives_;
    std::optional<FileStamp> folder_stamp_;
};

CatalogueTree& tree(fuse_req_t req) { return *static_cast<CatalogueTree*>(fuse_req_userdata(req)); }

void reply_entry(fuse_req_t req, const struct stat& st) {
    fuse_entry_param entry = {};
    entry.ino = st.st_ino;
    entry.attr = st;
    entry.attr_timeout = KEPT_SECONDS;
    entry.entry_timeout = KEPT_SECONDS;
    fuse_reply_entry(req, &entry);
}

void tree_lookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
    const Result<struct stat, int> found = tree(req).look_up(parent, name);
    if (!found.ok()) {
        fuse_reply_err(req, found.why());
        return;
    }
    reply_entry(req, found.value());
}

void tree_forget(fuse_req_t req, fuse_ino_t ino, uint64_t count) {
    tree(req).forget(ino, count);
    fuse_reply_none(req);
}

void tree_forget_multi(fuse_req_t req, size_t count, fuse_forget_data* forgets) {
    for (size_t i = 0; i < count; ++i) tree(req).forget(forgets[i].ino, forgets[i].nlookup);
    fuse_reply_none(req);
}

void tree_getattr(fuse_req_t req, fuse_ino_t ino, fuse_file_info*) {
    const Result<struct stat, int> found = tree(req).attributes(ino);
    if (!found.ok()) {
        fuse_reply_err(req, found.why());
        return;
    }
    fuse_reply_attr(req, &found.value(), KEPT_SECONDS);
}

// An open folder holds its entries until it is closed, so that reading it
// in parts gives one listing.
void tree_opendir(fuse_req_t req, fuse_ino_t ino, fuse_file_info* info) {
    Result<std::vector<DirEntry>, int> entries = tree(req).folder_entries(ino);
    if (!entries.ok()) {
        fuse_reply_err(req, entries.why());
        return;
    }
    auto held = std::make_unique<std::vector<DirEntry>>(std::move(entries.value()));
    info->fh = reinterpret_cast<uint64_t>(held.get());
    if (fuse_reply_open(req, info) == 0) static_cast<void>(held.release());
}

void tree_readdir(fuse_req_t req, fuse_ino_t, size_t size, off_t offset, fuse_file_info* info) {
    const auto& entries = *reinterpret_cast<const std::vector<DirEntry>*>(info->fh);
    std::vector<char> buffer(size);
    size_t used = 0;
    for (size_t i = static_cast<size_t>(std::max<off_t>(offset, 0)); i < entries.size(); ++i) {
        struct stat st = {};
        st.st_ino = entries[i].ino;
        st.st_mode = entries[i].folder ? S_IFDIR : S_IFREG;
        const size_t needed = fuse_add_direntry(req, buffer.data() + used, size - used, entries[i].name.c_str(), &st,
                                                static_cast<off_t>(i + 1));
        if (needed > size - used) break;
        used += needed;
    }
    fuse_reply_buf(req, buffer.data(), used);
}

void tree_releasedir(fuse_req_t req, fuse_ino_t, fuse_file_info* info) {
    delete reinterpret_cast<std::vector<DirEntry>*>(info->fh);   // NOLINT(cppcoreguidelines-owning-memory)
    fuse_reply_err(req, 0);
}

void tree_open(fuse_req_t req, fuse_ino_t ino, fuse_file_info* info) {
    if ((info->flags & O_ACCMODE) != O_RDONLY) {
        fuse_reply_err(req, EROFS);
        return;
    }
    const Result<struct stat, int> found = tree(req).attributes(ino);
    if (!found.ok()) {
        fuse_reply_err(req, found.why());
        return;
    }
    if (S_ISDIR(found.value().st_mode)) {
        fuse_reply_err(req, EISDIR);
        return;
    }
    fuse_reply_open(req, info);
}

void tree_read(fuse_req_t req, fuse_ino_t, size_t, off_t, fuse_file_info*) { fuse_reply_buf(req, nullptr, 0); }

// What a signal handler must reach: the session that Ctrl+C ends, and the
// mount point that any other ending signal or fault unmounts.
fuse_session* running = nullptr;
char mounted_on[4096];

void stop_serving(int) {
    if (running) fuse_session_exit(running);
}

// Async-signal-safe: a lazy unmount, or fusermount3's where the process
// may not unmount.
void unmount_on_abnormal_end() {
    if (mounted_on[0] == '\0') return;
    if (umount2(mounted_on, MNT_DETACH) == 0) return;
    const pid_t child = fork();
    if (child == 0) {
        char name[] = "fusermount3";
        char quiet[] = "-quz";
        char* const arguments[] = {name, quiet, mounted_on, nullptr};
        execvp(name, arguments);
        _exit(127);
    }
    if (child > 0) waitpid(child, nullptr, 0);
}

// Why /dev/fuse cannot be used; empty when it can.
std::string fuse_device_trouble() {
    if (access("/dev/fuse", F_OK) != 0)
        return "FUSE is missing (no /dev/fuse; the fuse3 package and the fuse kernel module provide it)";
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        return std::string("FUSE cannot be used: /dev/fuse: ") + std::strerror(errno);
    return {};
}

fuse_lowlevel_ops tree_operations() {
    fuse_lowlevel_ops operations{};
    operations.lookup = tree_lookup;
    operations.forget = tree_forget;
    operations.forget_multi = tree_forget_multi;
    operations.getattr = tree_getattr;
    operations.opendir = tree_opendir;
    operations.readdir = tree_readdir;
    operations.releasedir = tree_releasedir;
    operations.open = tree_open;
    operations.read = tree_read;
    return operations;
}

}   // namespace

int command_mount(const std::string& where, FILE* err) {
    std::string why;
    if (path_kind(where) != PathKind::folder) {
        why = "it is not a folder";
    } else if (where.size() >= sizeof(mounted_on)) {
        why = "its name is too long";
    } else {
        why = fuse_device_trouble();
    }
    if (!why.empty()) {
        write_text(err, "ombrev: cannot mount the catalogue on " + shown_safely(where) + ": " + why + "\n");
        return 2;
    }
    char program[] = "ombrev";
    char option[] = "-o";
    char options[] = "ro,fsname=ombrev,subtype=ombrev,default_permissions";
    char* arguments[] = {program, option, options, nullptr};
    fuse_args args = FUSE_ARGS_INIT(3, arguments);
    CatalogueTree catalogue;
    const fuse_lowlevel_ops operations = tree_operations();
    fuse_session* session = fuse_session_new(&args, &operations, sizeof(operations), &catalogue);
    fuse_opt_free_args(&args);   // the options as libfuse copied them
    if (!session) {
        write_text(err, "ombrev: cannot mount the catalogue: FUSE cannot be started\n");
        return 2;
    }
    if (fuse_session_mount(session, where.c_str()) != 0) {
        fuse_session_destroy(session);
        write_text(err, "ombrev: cannot mount the catalogue on " + shown_safely(where) +
                            ": FUSE refused it (fuse3 installed? permission?)\n");
        return 2;
    }
    {
        const SignalsHeld held;
        std::memcpy(mounted_on, where.c_str(), where.size() + 1);
        running = session;
        at_abnormal_end(unmount_on_abnormal_end);
    }
    for (const int stop : {SIGINT, SIGTERM, SIGHUP}) on_signal(stop, stop_serving);
    const int served = fuse_session_loop(session);
    {
        const SignalsHeld held;
        running = nullptr;
    }
    fuse_session_unmount(session);
    mounted_on[0] = '\0';
    fuse_session_destroy(session);
    if (served < 0 && served != -EINTR) {
        write_text(err, "ombrev: the mount on " + shown_safely(where) +
                            " ended by an error: " + std::strerror(-served) + "\n");
        return 2;
    }
    return 0;
}
