// What finding a search's hits and their paths again needs: the archive's
// stamp, the places of a medium's hits, a hit's path and how a row shows
// it (engine/hit_walk.h walks through the archive; listings/listing_paths.h
// says how a line's path is worked out).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listings/listing_form.h"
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
// by a change or a read error found only part of it). Of a medium with few
// hits whose folders can be read back from the hits' own lines (a code page
// 850 tree), the scan keeps where each hit begins, and the tree's shape.
struct HitPlaces {
    std::string archive;
    uint64_t text_size = 0;
    ArchiveStamp stamp;
    bool read_whole = true;
    std::vector<uint64_t> hit_lines{};   // in order; empty for any other medium
    ListingShape shape = ListingShape::ascii_tree;
};

struct HitPath {
    bool has_path = false;
    std::string text;   // the path, or else the line as found (empty past the end)
};

// Bytes of the text read so far and its length, as a walk goes.
using HitPathsProgress = std::function<void(uint64_t done, uint64_t total)>;
