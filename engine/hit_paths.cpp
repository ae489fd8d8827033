/*
 * Shortens a path to fit a viewer row, and gives an archive's current stamp as its file stamp.
 */
#include "engine/hit_paths.h"

namespace {

constexpr size_t SHOWN_PATH = 74;

}   // namespace

std::string shown_path(std::string_view path) {
    if (path.size() <= SHOWN_PATH) return std::string(path);
    // A 100-character path keeps its last 71 characters after "...", so the row shows 74.
    return "..." + std::string(path.substr(path.size() - (SHOWN_PATH - 3)));
}

std::optional<ArchiveStamp> archive_stamp(const std::string& path) { return file_stamp(path); }
