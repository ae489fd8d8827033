// The pass that finds the paths of a search's hits in an archive, through
// the listing reader (listings/listing_paths.h says how a line's path is
// worked out).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listings/listing_paths.h"
#include "platform/files.h"

// A path as a row of the viewer shows it: one longer than 74 characters as
// "..." followed by its last 71 characters.
std::string shown_path(std::string_view path);

// Which file an archive was when it was scanned, and as it was then: a file
// put in its place, or one changed in any way (even to the same size and
// modification time, which a program can set back), has another.
using ArchiveStamp = FileStamp;
// The archive's stamp now; none when it is gone.
std::optional<ArchiveStamp> archive_stamp(const std::string& path);

// Where a medium's hits can be found again: the archive's name as the
// system spells it (relative to the catalogue folder), the length of its
// text (which a walk through it reports its progress against), its stamp
// when it was scanned, and whether the scan read it whole (one cut short
// by a change or a read error found only part of it).
struct HitPlaces {
    std::string archive;
    uint64_t text_size = 0;
    ArchiveStamp stamp;
    bool read_whole = true;
};

struct HitPath {
    bool has_path = false;
    std::string text;   // the path, or else the line as found (empty past the end)
};

enum class HitPathsStatus { done, changed, unreadable };

struct HitPaths {
    HitPathsStatus status = HitPathsStatus::done;
    std::vector<HitPath> paths;   // one per offset, in the offsets' order
};

// Bytes read so far and the byte at which the pass will end.
using HitPathsProgress = std::function<void(uint64_t done, uint64_t total)>;

// The paths of the lines that begin at `offsets` (sorted, as the scan found
// them), in one pass over the archive up to its last hit. `changed` when
// the archive is gone or its size or modification time are no longer
// `scanned`; `unreadable` when it cannot be read.
HitPaths hit_paths(const std::string& archive, const std::vector<uint64_t>& offsets, const ArchiveStamp& scanned,
                   const HitPathsProgress& progress = {});
