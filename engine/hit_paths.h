// The path of a line within its medium, worked out from the tree listing
// alone, and the pass that finds the paths of a search's hits in an archive.
//
// A listing is read line by line:
//   - the root line (the first line, or the third after the two heading
//     lines of a capture) has the path ".";
//   - a line made of 4-byte units, each "|   " or four blanks, followed by
//     "+---" or "\---" is a folder one level deeper than its units; its
//     parent is the most recent folder one level up;
//   - a line of only '|' and blanks, or empty, is a spacer and no entry;
//   - any other line is a file of the most recent folder: its name begins
//     after that folder's depth + 1 units and keeps any blanks of its own;
//   - a line that fits none of these (a message of the listing tool, text
//     from elsewhere) has no path and is shown as it is.
// Paths are names joined by "/", bytes as in the archive (code page 850).
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class LineKind { root, folder, file, spacer, other };

// One line without its line end. A line too long to keep whole is given as
// its head and its tail joined, `cut` marking where bytes were left out.
struct ListingLine {
    std::string_view text;
    size_t cut = std::string_view::npos;
    bool cut_spacer = true;   // every byte left out was '|' or a blank
};

// Where the root line is: 2 when the listing begins with a capture's two
// heading lines (neither looks like a root line, the third does), else 0.
size_t root_line_index(std::string_view first, std::string_view second, std::string_view third);

// Reads a listing line by line, keeping only the folders above the line
// read last.
class ListingPaths {
public:
    explicit ListingPaths(size_t root_line = 0) : root_line_(root_line) {}

    LineKind read(const ListingLine& line);
    // The path of the line read last, when it was the root, a folder or a
    // file; asked for while that line's text is still there.
    std::string path() const;
    // How many bytes of a line's head are needed to read it, beyond which a
    // long line may be cut.
    size_t head_needed() const;

private:
    std::string_view cut_name(const ListingLine& line, size_t start);

    size_t root_line_;
    size_t line_number_ = 0;
    std::vector<std::string> folders_;   // reused: only the first depth_ count
    size_t depth_ = 0;
    LineKind last_ = LineKind::other;
    std::string_view name_;   // the file read last, in its line or in scratch_
    std::string scratch_;
};

// A line shown as it is: "..." where bytes were left out, and no longer
// than a viewer or a script needs.
std::string shown_line(const ListingLine& line);

// A path as a row of the viewer shows it: one longer than 74 characters as
// "..." followed by its last 71 characters.
std::string shown_path(std::string_view path);

// Which file an archive was when it was scanned, and as it was then: a file
// put in its place, or one changed in any way (even to the same size and
// modification time, which a program can set back), has another.
struct ArchiveStamp {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long mtime_ns = 0;
    long long ctime_ns = 0;
    bool operator==(const ArchiveStamp&) const = default;
};
ArchiveStamp stamp_of(const struct stat& info);
// The archive's stamp now; none when it is gone.
std::optional<ArchiveStamp> archive_stamp(const std::string& path);

// Where a medium's hits lie in its archive, so that their paths can be
// worked out later: the archive's name as the system spells it (relative to
// the catalogue folder), the offset at which each matched line begins, and
// the archive's stamp when it was scanned, and whether the scan read it
// whole (one cut short by a change or a read error found only part of it).
struct HitPlaces {
    std::string archive;
    std::vector<uint64_t> offsets;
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
