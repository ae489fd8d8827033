/*
 * Finds a folder's file system through libmount's table of current mounts and reads its UUID and
 * label with a libblkid probe of the mount's block device. volume_of adds the mount's root to the
 * folder's rest, so a bind mount names the folder as it lies in the file system; folder_on_volume
 * walks every mount, keeping the first whose root covers the folder, whose device has the UUID and
 * where the folder exists.
 */
#include "platform/volume.h"

#include <blkid/blkid.h>
#include <libmount/libmount.h>
#include <sys/stat.h>

#include <memory>

namespace {

struct TableFree {
    void operator()(libmnt_table* table) const { mnt_unref_table(table); }
};
struct ProbeFree {
    void operator()(blkid_struct_probe* probe) const { blkid_free_probe(probe); }
};
using MountTable = std::unique_ptr<libmnt_table, TableFree>;

// The mounts as the kernel tells them now (/proc/self/mountinfo).
MountTable mount_table() {
    MountTable table(mnt_new_table());
    if (table && mnt_table_parse_mtab(table.get(), nullptr) != 0) table.reset();
    return table;
}

std::string text_or_empty(const char* text) { return text != nullptr ? text : ""; }

// The device's UUID and label, read from its superblock.
struct DeviceTags {
    std::string uuid;
    std::string label;
};

std::string probed_value(blkid_probe probe, const char* name) {
    const char* value = nullptr;
    return blkid_probe_lookup_value(probe, name, &value, nullptr) == 0 ? text_or_empty(value) : "";
}

DeviceTags device_tags(const char* device) {
    struct stat info;
    // Only a block device has a superblock to probe: a tmpfs, a network share or a device that
    // cannot be stat'ed gives empty tags.
    if (device == nullptr || stat(device, &info) != 0 || !S_ISBLK(info.st_mode)) return {};
    const std::unique_ptr<blkid_struct_probe, ProbeFree> probe(blkid_new_probe_from_filename(device));
    if (!probe) return {};
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_UUID | BLKID_SUBLKS_LABEL);
    if (blkid_do_safeprobe(probe.get()) != 0) return {};
    return DeviceTags{probed_value(probe.get(), "UUID"), probed_value(probe.get(), "LABEL")};
}

// `path` joined to `root` ("/" or a folder of the file system that a bind
// mount shows).
std::string below(const std::string& root, const std::string& path) {
    if (path.empty()) return root.empty() ? "/" : root;
    return root == "/" || root.empty() ? path : root + path;
}

// The part of `path` below `top` ("/a/b" below "/a" is "/b", "" for `top`
// itself); npos when `path` does not lie below it.
size_t below_at(const std::string& path, const std::string& top) {
    if (top == "/") return path.starts_with('/') ? 0 : std::string::npos;
    if (!path.starts_with(top)) return std::string::npos;
    // The next character must be a separator: /ab does not lie below /a.
    if (path.size() != top.size() && path[top.size()] != '/') return std::string::npos;
    return top.size();
}

}   // namespace

VolumeIdentity volume_of(const std::string& folder) {
    const MountTable table = mount_table();
    if (!table) return {};
    // Backward iteration finds the last mount made on that target, the one in view.
    libmnt_fs* mount = mnt_table_find_mountpoint(table.get(), folder.c_str(), MNT_ITER_BACKWARD);
    if (mount == nullptr) return {};
    const std::string target = text_or_empty(mnt_fs_get_target(mount));
    const size_t rest = below_at(folder, target);
    if (rest == std::string::npos) return {};
    const DeviceTags tags = device_tags(mnt_fs_get_srcpath(mount));
    if (tags.uuid.empty()) return {};
    // For folder /media/x/Foto on a mount at /media/x whose root is /, rest is 8 and inside is
    // /Foto; with root /data it is /data/Foto.
    return VolumeIdentity{tags.uuid, tags.label, below(text_or_empty(mnt_fs_get_root(mount)), folder.substr(rest))};
}

std::string folder_on_volume(const std::string& id, const std::string& inside) {
    const MountTable table = mount_table();
    if (!table || id.empty()) return {};
    const std::unique_ptr<libmnt_iter, void (*)(libmnt_iter*)> iter(mnt_new_iter(MNT_ITER_FORWARD), mnt_free_iter);
    libmnt_fs* mount = nullptr;
    while (iter && mnt_table_next_fs(table.get(), iter.get(), &mount) == 0) {
        const std::string root = text_or_empty(mnt_fs_get_root(mount));
        const size_t rest = below_at(inside, root.empty() ? "/" : root);
        // The path test comes first, so a device is probed only for mounts whose root covers the
        // folder.
        if (rest == std::string::npos || device_tags(mnt_fs_get_srcpath(mount)).uuid != id) continue;
        const std::string target = text_or_empty(mnt_fs_get_target(mount));
        const std::string tail = inside.substr(rest);
        // Inside /data/c under root /data gives tail /c, so a mount at /mnt/b yields /mnt/b/c; an
        // empty tail gives the mount point itself.
        std::string folder = tail.empty() ? target : (target == "/" ? tail : target + tail);
        struct stat info;
        if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return folder;
    }
    return {};
}
