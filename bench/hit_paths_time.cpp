// The paths of a medium's hits, timed as a whole process:
//
//   hit_paths_time --hits N ARCHIVE > OFFSETS
//       the starts of N lines spread evenly through the archive, its last
//       line among them, one offset a line
//   /usr/bin/time -v hit_paths_time ARCHIVE OFFSETS
//       works out their paths in one pass, as the results viewer's path view
//       does, and prints how many had a path and the last one
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/hit_paths.h"
#include "text/input_file.h"

namespace {

// The first line start at or after each of N evenly spaced bytes.
int print_offsets(const std::string& archive, uint64_t hits) {
    const std::optional<ArchiveStamp> stamp = archive_stamp(archive);
    InputFile file(archive, InputFile::Kind::regular_only);
    if (!stamp || !file.is_open() || hits == 0) {
        std::fprintf(stderr, "hit_paths_time: cannot read %s\n", archive.c_str());
        return 2;
    }
    const uint64_t size = static_cast<uint64_t>(stamp->size);
    std::vector<char> block(1 << 20);
    uint64_t at = 0, target = 0, last_start = 0, next = 0;
    bool line_start = true;
    for (long got; (got = file.read_some(block.data(), block.size())) > 0; at += static_cast<uint64_t>(got)) {
        for (long i = 0; i < got; ++i) {
            if (line_start) {
                last_start = at + static_cast<uint64_t>(i);
                if (last_start >= target && next < hits - 1) {
                    std::printf("%" PRIu64 "\n", last_start);
                    target = size / hits * ++next;
                }
            }
            line_start = block[static_cast<size_t>(i)] == '\n';
        }
    }
    std::printf("%" PRIu64 "\n", last_start);
    return 0;
}

int time_paths(const std::string& archive, const std::string& offsets_file) {
    std::vector<uint64_t> offsets;
    std::ifstream in(offsets_file);
    for (uint64_t offset; in >> offset;) offsets.push_back(offset);
    const std::optional<ArchiveStamp> stamp = archive_stamp(archive);
    if (!stamp) {
        std::fprintf(stderr, "hit_paths_time: cannot read %s\n", archive.c_str());
        return 2;
    }
    const HitPaths found = hit_paths(archive, offsets, *stamp);
    if (found.status != HitPathsStatus::done) {
        std::fprintf(stderr, "hit_paths_time: the pass failed\n");
        return 2;
    }
    size_t with_path = 0;
    for (const HitPath& hit : found.paths) with_path += hit.has_path;
    std::printf("%zu hits, %zu with a path; the last: %s\n", found.paths.size(), with_path,
                found.paths.empty() ? "" : found.paths.back().text.c_str());
    return 0;
}

}   // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--hits") == 0)
        return print_offsets(argv[3], std::strtoull(argv[2], nullptr, 10));
    if (argc == 3) return time_paths(argv[1], argv[2]);
    std::fprintf(stderr, "usage: hit_paths_time --hits N ARCHIVE > OFFSETS\n       hit_paths_time ARCHIVE OFFSETS\n");
    return 2;
}
