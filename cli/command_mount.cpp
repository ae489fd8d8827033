#include "cli/command_mount.h"

#define FUSE_USE_VERSION 31
#include <fuse.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <list>
#include <optional>
#include <vector>

#include "cli/catalogue.h"
#include "cli/command_ls.h"
#include "cli/output_filter.h"
#include "ending/ending.h"
#include "engine/folder_index.h"
#include "platform/folders.h"

namespace {

// What the kernel may keep of a name or an attribute before asking again:
// an archive changed shows within this many seconds.
constexpr double KEPT_SECONDS = 1.0;
// The folders listed last, kept for the lookups of their entries that
// follow a listing.
constexpr size_t LISTINGS_KEPT = 8;

// The file system: the media, their indexes, and the folders listed last.
class CatalogueTree {
public:
    // A path inside the mount: a folder, a file, or nothing.
    enum class Kind { missing, folder, file };
    struct Found {
        Kind kind = Kind::missing;
        int error = 0;   // an archive that cannot be read: EIO
        long long mtime_ns = 0;
    };

    Found find(const char* path) {
        std::vector<std::string> names = folder_names(path);
        if (names.empty()) return Found{Kind::folder, 0, catalogue_time()};
        const std::optional<ListedArchive> archive = medium(names.front());
        if (!archive) return {};
        const std::optional<ArchiveStamp> stamp = archive_stamp(archive->on_disk);
        if (!stamp) return {};
        if (names.size() == 1) return Found{Kind::folder, 0, stamp->mtime_ns};
        const std::string last = names.back();
        names.pop_back();
        int error = 0;
        const Listed* listed = listing(archive->on_disk, {names.begin() + 1, names.end()}, error);
        if (!listed) return Found{Kind::missing, error, 0};
        for (const FolderEntry& entry : listed->entries) {
            if (entry.name == last) return Found{entry.folder ? Kind::folder : Kind::file, 0, stamp->mtime_ns};
        }
        return {};
    }

    // The folder's entries (name, folder or not); none when it is no folder.
    std::optional<std::vector<FolderEntry>> entries(const char* path, int& error) {
        std::vector<std::string> names = folder_names(path);
        if (names.empty()) {
            std::vector<FolderEntry> media;
            for (const ListedArchive& archive : archives())
                media.push_back(FolderEntry{medium_name(archive.on_disk), true});
            return media;
        }
        const std::optional<ListedArchive> archive = medium(names.front());
        if (!archive) return std::nullopt;
        const Listed* listed = listing(archive->on_disk, {names.begin() + 1, names.end()}, error);
        if (!listed) return std::nullopt;
        return listed->entries;
    }

private:
    struct Listed {
        std::string archive;
        std::vector<std::string> folder;
        ArchiveStamp stamp;
        std::vector<FolderEntry> entries;
    };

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

    std::optional<ListedArchive> medium(const std::string& name) {
        for (const ListedArchive& archive : archives()) {
            if (medium_name(archive.on_disk) == name) return archive;
        }
        return std::nullopt;
    }

    // The folder's listing, from those kept while its archive is unchanged;
    // none when the folder is missing, or with `error` EIO when the archive
    // cannot be read.
    const Listed* listing(const std::string& archive, const std::vector<std::string>& folder, int& error) {
        const std::optional<ArchiveStamp> stamp = archive_stamp(archive);
        if (!stamp) return nullptr;
        for (auto kept = listings_.begin(); kept != listings_.end(); ++kept) {
            if (kept->archive == archive && kept->folder == folder && kept->stamp == *stamp) {
                listings_.splice(listings_.begin(), listings_, kept);
                return &listings_.front();
            }
        }
        Result<FolderListing, IndexTrouble> listed = indexes_.list(archive, folder);
        if (!listed.ok()) error = EIO;
        if (!listed.ok() || !listed.value().exists) return nullptr;
        listings_.push_front(Listed{archive, folder, *stamp, std::move(listed.value().entries)});
        if (listings_.size() > LISTINGS_KEPT) listings_.pop_back();
        return &listings_.front();
    }

    FolderIndexes indexes_{FolderIndex::Spelling::utf8};
    std::list<Listed> listings_;
    std::vector<ListedArchive> archives_;
    std::optional<FileStamp> folder_stamp_;
};

CatalogueTree* tree() { return static_cast<CatalogueTree*>(fuse_get_context()->private_data); }

void set_time(struct stat& st, long long ns) {
    st.st_mtim.tv_sec = ns / 1000000000;
    st.st_mtim.tv_nsec = ns % 1000000000;
    st.st_ctim = st.st_mtim;
    st.st_atim = st.st_mtim;
}

int tree_getattr(const char* path, struct stat* st, fuse_file_info*) {
    const CatalogueTree::Found found = tree()->find(path);
    if (found.error) return -found.error;
    if (found.kind == CatalogueTree::Kind::missing) return -ENOENT;
    *st = {};
    st->st_mode = found.kind == CatalogueTree::Kind::folder ? (S_IFDIR | 0555) : (S_IFREG | 0444);
    st->st_nlink = found.kind == CatalogueTree::Kind::folder ? 2 : 1;
    st->st_uid = getuid();
    st->st_gid = getgid();
    set_time(*st, found.mtime_ns);
    return 0;
}

int tree_readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    int error = 0;
    const std::optional<std::vector<FolderEntry>> entries = tree()->entries(path, error);
    if (!entries) return error ? -error : -ENOENT;
    fill(buffer, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buffer, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    for (const FolderEntry& entry : *entries) {
        // A name the kernel cannot take ("." or "..", a "/" of a flat
        // list's name) is left out.
        if (entry.name == "." || entry.name == ".." || entry.name.find('/') != std::string::npos) continue;
        fill(buffer, entry.name.c_str(), nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    }
    return 0;
}

int tree_open(const char* path, fuse_file_info* info) {
    if ((info->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    const CatalogueTree::Found found = tree()->find(path);
    if (found.kind == CatalogueTree::Kind::missing) return found.error ? -found.error : -ENOENT;
    return found.kind == CatalogueTree::Kind::folder ? -EISDIR : 0;
}

int tree_read(const char*, char*, size_t, off_t, fuse_file_info*) { return 0; }

void* tree_init(fuse_conn_info*, fuse_config* config) {
    config->entry_timeout = KEPT_SECONDS;
    config->attr_timeout = KEPT_SECONDS;
    config->negative_timeout = KEPT_SECONDS;
    return fuse_get_context()->private_data;
}

// What a signal handler must reach: the session that Ctrl+C ends, and the
// mount point that any other ending signal or fault unmounts.
fuse* running = nullptr;
char mounted_on[4096];

void stop_serving(int) {
    if (running) fuse_exit(running);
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

bool fuse_device_usable(std::string& why) {
    if (access("/dev/fuse", F_OK) != 0) {
        why = "FUSE is missing (no /dev/fuse; the fuse3 package and the fuse kernel module provide it)";
        return false;
    }
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        why = std::string("FUSE cannot be used: /dev/fuse: ") + std::strerror(errno);
        return false;
    }
    return true;
}

}   // namespace

int command_mount(const std::string& where, FILE* err) {
    std::string why;
    if (path_kind(where) != PathKind::folder) {
        why = "it is not a folder";
    } else if (where.size() >= sizeof(mounted_on)) {
        why = "its name is too long";
    } else {
        fuse_device_usable(why);
    }
    if (!why.empty()) {
        std::fprintf(err, "ombrev: cannot mount the catalogue on %s: %s\n", shown_safely(where).c_str(), why.c_str());
        return 2;
    }
    fuse_operations operations{};
    operations.getattr = tree_getattr;
    operations.readdir = tree_readdir;
    operations.open = tree_open;
    operations.read = tree_read;
    operations.init = tree_init;
    char program[] = "ombrev";
    char option[] = "-o";
    char options[] = "ro,fsname=ombrev,subtype=ombrev,default_permissions";
    char* arguments[] = {program, option, options, nullptr};
    fuse_args args = FUSE_ARGS_INIT(3, arguments);
    CatalogueTree catalogue;
    fuse* fs = fuse_new(&args, &operations, sizeof(operations), &catalogue);
    if (!fs) {
        std::fprintf(err, "ombrev: cannot mount the catalogue: FUSE cannot be started\n");
        return 2;
    }
    if (fuse_mount(fs, where.c_str()) != 0) {
        fuse_destroy(fs);
        std::fprintf(err, "ombrev: cannot mount the catalogue on %s: FUSE refused it (fuse3 installed? permission?)\n",
                     shown_safely(where).c_str());
        return 2;
    }
    {
        const SignalsHeld held;
        std::memcpy(mounted_on, where.c_str(), where.size() + 1);
        running = fs;
        at_abnormal_end(unmount_on_abnormal_end);
    }
    for (const int stop : {SIGINT, SIGTERM, SIGHUP}) on_signal(stop, stop_serving);
    const int served = fuse_loop(fs);
    {
        const SignalsHeld held;
        running = nullptr;
    }
    fuse_unmount(fs);
    mounted_on[0] = '\0';
    fuse_destroy(fs);
    if (served < 0 && served != -EINTR) {
        std::fprintf(err, "ombrev: the mount on %s ended by an error: %s\n", shown_safely(where).c_str(),
                     std::strerror(-served));
        return 2;
    }
    return 0;
}
