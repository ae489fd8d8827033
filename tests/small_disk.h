// A small tmpfs mounted over a folder for a test's length: a disk that fills
// up after the given size, or a quick one for trees of many folders.
#pragma once
#include <sys/mount.h>

#include <string>

class SmallDisk {
public:
    SmallDisk(const std::string& folder, size_t bytes) : folder_(folder) {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
};

#define REQUIRE_MOUNTED(disk) \
    if (!(disk).mounted()) GTEST_SKIP() << "this machine does not let the test mount a tmpfs"
