// The file system a folder lies on, told apart from every other by its
// identity, and where a file system known by that identity is mounted now:
// on Linux the mount table (libmount) and the device's own superblock
// (libblkid's probe, which needs no udev); on Windows the volume's serial
// number and label (GetVolumePathNameW, GetVolumeInformationW).
#pragma once
#include <string>

struct VolumeIdentity {
    std::string id;       // the UUID on Linux, the serial number "XXXX-XXXX" on Windows; empty for none
    std::string label;    // UTF-8; empty when the file system has none
    std::string inside;   // the folder's path inside the file system, from its root: "/" or "/Foto/2024"
};

// The identity of the file system that holds the folder `folder` (a full
// path), and the folder's path inside it; an empty `id` when the file system
// has none that can be read (a tmpfs, a network share, a device the user
// may not read).
VolumeIdentity volume_of(const std::string& folder);

// The full path that the folder `inside` of the file system `id` has now,
// wherever that is mounted; empty when no mounted file system has that
// identity, or none of its mounts shows that folder.
std::string folder_on_volume(const std::string& id, const std::string& inside);
