// The folders of one medium, from its archive: for any folder, its entries
// (names, and whether each is a folder), with the paths that the path view
// and --search give. The index is built in one pass over the archive by the
// reader of paths (listings/listing_paths.h), line by line; it keeps where
// each entry's line begins, not its name, and reads the names of a folder's
// entries again from those lines when the folder is listed.
//
// An entry is a folder when its line draws it as one (a tree of Windows,
// an ls -R header) or when another entry lies below it; so in a listing
// that draws files and folders alike (Linux's tree, find, dir /s /b) an
// empty folder is a file. A name that the listing gives twice in a folder
// is one entry, a folder when either is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/hit_paths.h"
#include "engine/hit_walk.h"
#include "listings/listing_form.h"
#include "listings/listing_reader.h"
#include "text/result.h"

struct FolderEntry {
    std::string name;
    bool folder = false;
    bool operator==(const FolderEntry&) const = default;
};

struct FolderListing {
    bool exists = false;                // the folder is in the medium
    std::vector<FolderEntry> entries;   // in the listing's order
    // Where the text names each entry first (the offset of that line in
    // the text): with the entry's depth, a number that stays the entry's
    // while the archive is unchanged (FolderIndex::path_at reads it back).
    std::vector<uint32_t> lines;
};

enum class IndexTrouble {
    changed,      // the archive was replaced or changed while it was read
    unreadable,   // it cannot be opened or read
    too_large,    // the index would hold more than it may
    stopped,      // its reader asked the reading to stop
};

// Told after each block of an archive read for an index: the bytes read so
// far and the archive's size; false stops the reading.
using IndexReading = std::function<bool(uint64_t done, uint64_t total)>;

// The names of a path as --search prints it ("/" between them, "\" taken
// alike), without empty ones.
std::vector<std::string> folder_names(std::string_view path);

class FolderIndex {
public:
    using Spelling = HitWalk::Spelling;

    // One pass over the archive (its name as the system spells it), taking
    // at most `limit` bytes of memory. With `only`, the index holds only
    // that folder's entries and the folders that lead to it.
    static Result<FolderIndex, IndexTrouble> build(const std::string& archive, Spelling spelling, size_t limit,
                                                   const std::vector<std::string>* only = nullptr,
                                                   const IndexReading& reading = {});

    // The entries of the folder named by `folder` from the medium's top
    // (empty for the top), read from the archive. The folders below it are
    // noted, so that listing them next reads no folder above them again.
    Result<FolderListing, IndexTrouble> list(const std::vector<std::string>& folder);

    // The first `depth` names of the path of the line at `line`, an entry's
    // first line of a listing: that entry's path from the medium's top.
    Result<std::vector<std::string>, IndexTrouble> path_at(uint32_t line, size_t depth);

    // The bytes the index holds.
    size_t memory() const;
    const ArchiveStamp& stamp() const { return stamp_; }
    // Whether it holds every folder, not only the one it was built for.
    bool whole() const { return whole_; }

private:
    class Builder;
    FolderIndex() = default;

    // An entry of a folder: its line, and its own folder number when it is
    // a folder (NOT_A_FOLDER when not).
    struct Child {
        uint32_t line;
        uint32_t folder;
    };
    int32_t context_of(uint32_t line) const;
    std::vector<Child> children(const std::vector<uint32_t>& folders) const;
    template <class Each>
    bool read_paths(MarkedReading& reading, const std::vector<Child>& entries, const Each& each) const;
    std::optional<std::vector<std::string>> read_names(MarkedReading& reading, const std::vector<Child>& entries,
                                                       size_t component) const;
    FolderListing merged(const std::vector<Child>& entries, std::vector<std::string> names,
                         const std::vector<std::string>& folder);
    void note_found(std::vector<std::string> path, std::vector<uint32_t> folders);

    std::string archive_;
    ArchiveStamp stamp_;
    Spelling spelling_ = Spelling::utf8;
    ListingShape shape_ = ListingShape::ascii_tree;
    bool originals_ = false;
    bool whole_ = true;
    std::vector<ListingMark> marks_;   // where each block but the first begins
    // What a new reader of paths reads before an entry's line to stand where
    // the pass stood: the folders' lines above it, as a chain of nodes, and
    // from which line on each chain holds.
    std::vector<FolderNode> nodes_;
    std::vector<std::pair<uint32_t, int32_t>> contexts_;
    // The folders: folder 0 is the medium's top; each other one's line and
    // the folder it lies in, in the lines' order; each folder's entries, by
    // the offsets of their lines, in children_ from first_child_[folder].
    // The text's offsets fit 32 bits: a larger archive is read again for
    // each folder.
    std::vector<uint32_t> folder_line_;
    std::vector<uint32_t> folder_parent_;
    std::vector<uint32_t> first_child_;
    std::vector<uint32_t> children_;
    // The folders found by their names lately, and the bytes they take.
    std::map<std::vector<std::string>, std::vector<uint32_t>> found_;
    size_t found_bytes_ = 0;
};

// The indexes of the catalogue's media, each rebuilt when its archive's
// stamp changes, those not used lately dropped once they hold more than
// `budget` bytes together. A medium whose whole index would take more than
// a quarter of its archive's size is read again for each folder listed.
class FolderIndexes {
public:
    explicit FolderIndexes(FolderIndex::Spelling spelling, size_t budget = size_t{64} << 20)
        : spelling_(spelling), budget_(budget) {}

    // A folder's entries, from the archive's kept index, or from one built
    // now, reading the archive as `reading` lets it.
    Result<FolderListing, IndexTrouble> list(const std::string& archive, const std::vector<std::string>& folder,
                                             const IndexReading& reading = {});
    // FolderIndex::path_at of the archive's whole index; too_large when that
    // index does not fit.
    Result<std::vector<std::string>, IndexTrouble> path_at(const std::string& archive, uint32_t line, size_t depth);
    // The bytes the kept indexes hold.
    size_t memory() const;

private:
    struct Kept {
        std::string archive;
        FolderIndex index;
        uint64_t used = 0;
    };
    Result<FolderListing, IndexTrouble> list_once(const std::string& archive, const std::vector<std::string>& folder,
                                                  const IndexReading& reading);
    Result<FolderIndex*, IndexTrouble> whole_index(const std::string& archive, const IndexReading& reading = {});
    void drop_until(size_t room);

    FolderIndex::Spelling spelling_;
    size_t budget_;
    std::vector<Kept> kept_;
    uint64_t uses_ = 0;
};
