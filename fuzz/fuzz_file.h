// The fuzz input as a file in memory, for the readers that take a path: one
// memory file per process, reached through /proc/self/fd.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

inline int fuzz_file_descriptor() {
    static const int fd = memfd_create("ombrev-fuzz", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    return fd;
}

inline const std::string& fuzz_file_path() {
    static const std::string path = "/proc/self/fd/" + std::to_string(fuzz_file_descriptor());
    return path;
}

// Replaces the file's content with the bytes.
inline void write_fuzz_file(const uint8_t* data, size_t size) {
    const int fd = fuzz_file_descriptor();
    if (ftruncate(fd, 0) != 0) std::abort();
    for (size_t done = 0; done < size;) {
        const ssize_t wrote = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (wrote <= 0) std::abort();
        done += static_cast<size_t>(wrote);
    }
}
