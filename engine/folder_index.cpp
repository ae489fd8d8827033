#include "engine/folder_index.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "listings/listing_decoder.h"
#include "text/input_file.h"

namespace {

constexpr uint32_t NO_FOLDER = std::numeric_limits<uint32_t>::max();
// What a note of a found folder takes besides its names and numbers.
constexpr size_t FOUND_NOTE = 64;
// The index's size is checked this often (in lines) while it grows.
constexpr uint32_t CHECK_EVERY = 4096;
// The entries noted by a pass are kept in chunks of this many.
constexpr size_t ENTRY_CHUNK = size_t{1} << 16;

std::string_view text_of(const ListingBlock& block) {
    return {block.begin, static_cast<size_t>(block.end - block.begin)};
}

// The block's text and original spelling from the offset `from` on, which
// the block holds.
struct BlockPart {
    std::string_view text;
    std::optional<std::string_view> original;
    uint64_t at;
};

BlockPart part_from(const ListingBlock& block, uint64_t from) {
    const auto skip = static_cast<size_t>(from - std::min(from, block.at));
    BlockPart part{text_of(block).substr(skip), std::nullopt, block.at + skip};
    if (block.original) {
        std::string_view original(block.original, static_cast<size_t>(block.original_end - block.original));
        part.original = original.substr(original_bytes(original, skip));
    }
    return part;
}

}   // namespace

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// How many bytes the two begin with alike.
size_t common_prefix(std::string_view a, std::string_view b) {
    const size_t size = std::min(a.size(), b.size());
    size_t at = 0;
    for (; at + sizeof(uint64_t) <= size; at += sizeof(uint64_t)) {
        uint64_t x = 0;
        uint64_t y = 0;
        std::memcpy(&x, a.data() + at, sizeof x);
        std::memcpy(&y, b.data() + at, sizeof y);
        if (x != y) break;
    }
    while (at < size && a[at] == b[at]) ++at;
    return at;
}

// Hands where each name of the path from `from` on begins and ends to
// `each`, empty names left out.
template <class Each>
void each_name(std::string_view path, size_t from, const Each& each) {
    while (from < path.size()) {
        size_t end = from;
        while (end < path.size() && !is_separator(path[end])) ++end;
        if (end > from) each(from, end);
        from = end + 1;
    }
}

}   // namespace

std::vector<std::string> folder_names(std::string_view path) {
    std::vector<std::string> names;
    each_name(path, 0, [&](size_t begin, size_t end) { names.emplace_back(path.substr(begin, end - begin)); });
    return names;
}

// The pass that builds an index: each line with a path is read by the
// reader of paths, and its names become entries below the folders that
// the line before left open.
class FolderIndex::Builder {
public:
    Builder(FolderIndex& index, size_t limit, const std::vector<std::string>* only)
        : index_(index), limit_(limit), only_(only) {
        index_.folder_line_.push_back(0);   // the medium's top
        index_.folder_parent_.push_back(0);
    }

    // The line that begins at `start`, read by `paths`; false when the
    // index grows past its limit.
    bool line(ListingPaths& paths, const ListingLine& line, uint64_t start) {
        const LineKind kind = paths.read(line);
        if (kind == LineKind::file || kind == LineKind::folder) {
            const bool drawn_folder = kind == LineKind::folder && index_.shape_ != ListingShape::linux_tree;
            // Names are told apart as the listing spells them; a code page
            // 850 text spells them as its original does. The folder asked for
            // is named in the spelling asked for.
            const bool spelled = index_.originals_ || (only_ && index_.spelling_ == Spelling::utf8);
            add(spelled ? paths.original_path() : paths.path(), drawn_folder, static_cast<uint32_t>(start));
        }
        chain_.note(paths, kind, start);
        return ++lines_ % CHECK_EVERY != 0 || size() <= limit_;
    }

    // The folders' entries, grouped by folder, each folder's in the lines'
    // order.
    bool finish() {
        std::vector<uint32_t>& first = index_.first_child_;
        first.assign(index_.folder_line_.size() + 1, 0);
        for (const std::vector<uint64_t>& chunk : entries_) {
            for (const uint64_t entry : chunk) ++first[(entry >> 32) + 1];
        }
        for (size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];
        index_.children_.resize(entry_count_);
        std::vector<uint32_t> next(first.begin(), first.end() - 1);
        for (std::vector<uint64_t>& chunk : entries_) {
            for (const uint64_t entry : chunk) index_.children_[next[entry >> 32]++] = static_cast<uint32_t>(entry);
            chunk = {};
        }
        entries_ = {};
        return size() <= limit_;
    }

private:
    // A name in a path: where it begins and ends.
    struct Name {
        uint32_t begin;
        uint32_t end;
    };
    static std::string_view name_in(std::string_view path, Name name) {
        return path.substr(name.begin, name.end - name.begin);
    }
    struct Open {
        Name name;   // in open_path_
        uint32_t line;
        uint32_t folder;   // NO_FOLDER for a file
    };

    // The index as it will be once finished (its vectors' spare room given back).
    size_t size() const {
        const FolderIndex& i = index_;
        return sizeof(FolderIndex) + i.archive_.size() + i.marks_.size() * sizeof(ListingMark) +
               (entry_count_ + 3 * i.folder_line_.size()) * sizeof(uint32_t) + i.nodes_.size() * sizeof(FolderNode) +
               i.contexts_.size() * sizeof(i.contexts_[0]);
    }

    // The names of the line's path, the last drawn as a folder or not;
    // those that the last line left open are the same entries.
    void add(std::string path, bool drawn_folder, uint32_t line) {
        split(path);
        std::vector<Name>& names = names_;
        if (only_) {
            const size_t kept = std::min(names.size(), only_->size() + 1);
            for (size_t k = 0; k < std::min(kept, only_->size()); ++k) {
                if (name_in(path, names[k]) != (*only_)[k]) return;
            }
            if (kept < names.size()) drawn_folder = true;
            names.resize(kept);
        }
        size_t same = 0;
        while (same < std::min(open_.size(), names.size()) &&
               name_in(open_path_, open_[same].name) == name_in(path, names[same]))
            ++same;
        if (same == names.size()) {
            if (drawn_folder && same > 0) folder_of(same - 1);
            return;
        }
        open_.resize(same);
        for (size_t k = 0; k < same; ++k) open_[k].name = names[k];
        uint32_t parent = same == 0 ? 0 : folder_of(same - 1);
        const int32_t context = chain_.node(index_.nodes_);
        if (index_.contexts_.empty() || index_.contexts_.back().second != context)
            index_.contexts_.emplace_back(line, context);
        for (size_t k = same; k < names.size(); ++k) {
            add_entry(parent, line);
            open_.push_back(Open{names[k], line, NO_FOLDER});
            if (k + 1 < names.size() || drawn_folder) parent = folder_of(k);
        }
        open_path_ = std::move(path);
    }

    // Notes the names of the path in names_, as where each begins and ends
    // in it: those the open entries' path shares byte for byte where they
    // stand, the rest split anew.
    void split(std::string_view path) {
        const size_t common = common_prefix(path, open_path_);
        names_.clear();
        size_t from = 0;
        for (const Open& open : open_) {
            const size_t end = open.name.end;
            if (end > common || (end < path.size() && !is_separator(path[end]))) break;
            names_.push_back(open.name);
            from = end;
        }
        each_name(path, from, [&](size_t begin, size_t end) {
            names_.push_back(Name{static_cast<uint32_t>(begin), static_cast<uint32_t>(end)});
        });
    }

    void add_entry(uint32_t parent, uint32_t line) {
        if (entries_.empty() || entries_.back().size() == ENTRY_CHUNK) entries_.emplace_back().reserve(ENTRY_CHUNK);
        entries_.back().push_back(uint64_t{parent} << 32 | line);
        ++entry_count_;
    }

    // The folder number of an open entry, which becomes a folder now if it
    // was not one: it is the last entry made, so folders stay in the
    // lines' order.
    uint32_t folder_of(size_t depth) {
        Open& open = open_[depth];
        if (open.folder == NO_FOLDER) {
            open.folder = static_cast<uint32_t>(index_.folder_line_.size());
            index_.folder_line_.push_back(open.line);
            index_.folder_parent_.push_back(depth == 0 ? 0 : open_[depth - 1].folder);
        }
        return open.folder;
    }

    FolderIndex& index_;
    size_t limit_;
    const std::vector<std::string>* only_;
    uint64_t lines_ = 0;
    // Each entry's folder (high half) and line (low half), until finish(),
    // in chunks that are never moved as the list grows.
    std::vector<std::vector<uint64_t>> entries_;
    size_t entry_count_ = 0;
    std::vector<Open> open_;    // the entries of the last line's path
    std::string open_path_;     // that path
    std::vector<Name> names_;   // the names of the path read last
    FolderChain chain_;         // the folders above the line read now
};

Result<FolderIndex, IndexTrouble> FolderIndex::build(const std::string& archive, Spelling spelling, size_t limit,
                                                     const std::vector<std::string>* only,
                                                     const IndexReading& going_on) {
    using Built = Result<FolderIndex, IndexTrouble>;
    const std::optional<ArchiveStamp> before = archive_stamp(archive);
    if (!before) return Built::failed(IndexTrouble::unreadable);
    // No text is longer than its file.
    if (static_cast<uint64_t>(before->size) > std::numeric_limits<uint32_t>::max())
        return Built::failed(IndexTrouble::too_large);
    FolderIndex index;
    index.archive_ = archive;
    index.stamp_ = *before;
    index.spelling_ = spelling;
    index.whole_ = only == nullptr;
    MarkedReading reading(archive, spelling == Spelling::utf8);
    if (!reading.file.is_open()) return Built::failed(IndexTrouble::unreadable);
    Builder builder(index, limit, only);
    std::optional<ListingPaths> paths;
    bool within = true;
    const auto on_line = [&](const ListingLine& line, uint64_t start, uint64_t) {
        return within = builder.line(*paths, line, start);
    };
    uint64_t at = 0;
    for (;;) {
        const ListingMark before_block = reading.reader.mark();
        const Result<ListingBlock, ListingReadFailed> read = reading.reader.next(reading.file);
        if (!read.ok()) return Built::failed(IndexTrouble::unreadable);
        const ListingBlock& block = read.value();
        if (block.begin == block.end) break;
        if (!paths) {
            index.shape_ = reading.reader.shape();
            index.originals_ = spelling == Spelling::utf8 && reading.reader.encoding() != ListingEncoding::cp850;
            paths.emplace(index.shape_, index.originals_);
        } else {
            index.marks_.push_back(before_block);
        }
        const BlockPart part = part_from(block, block.at);
        at = block.at + part.text.size();
        reading.lines.add(part.text, part.original, part.at, *paths, on_line);
        if (!within) return Built::failed(IndexTrouble::too_large);
        if (going_on && !going_on(reading.reader.bytes_read(), static_cast<uint64_t>(before->size)))
            return Built::failed(IndexTrouble::stopped);
    }
    if (paths) reading.lines.finish(at, on_line);
    if (!within || !builder.finish()) return Built::failed(IndexTrouble::too_large);
    if (archive_stamp(archive) != index.stamp_) return Built::failed(IndexTrouble::changed);
    for (std::vector<uint32_t>* v : {&index.folder_line_, &index.folder_parent_, &index.first_child_})
        v->shrink_to_fit();
    index.marks_.shrink_to_fit();
    index.nodes_.shrink_to_fit();
    index.contexts_.shrink_to_fit();
    return index;
}

size_t FolderIndex::memory() const {
    return sizeof(FolderIndex) + archive_.size() + found_bytes_ + marks_.capacity() * sizeof(ListingMark) +
           (folder_line_.capacity() + folder_parent_.capacity() + first_child_.capacity() + children_.capacity()) *
               sizeof(uint32_t) +
           nodes_.capacity() * sizeof(FolderNode) + contexts_.capacity() * sizeof(contexts_[0]);
}

int32_t FolderIndex::context_of(uint32_t line) const {
    const auto after = std::upper_bound(contexts_.begin(), contexts_.end(), line,
                                        [](uint32_t l, const std::pair<uint32_t, int32_t>& c) { return l < c.first; });
    return after == contexts_.begin() ? -1 : (after - 1)->second;
}

// The entries of the folders, in the lines' order, each with its folder
// number when it is a folder.
std::vector<FolderIndex::Child> FolderIndex::children(const std::vector<uint32_t>& folders) const {
    std::vector<Child> entries;
    for (const uint32_t folder : folders) {
        for (uint32_t i = first_child_[folder]; i < first_child_[folder + 1]; ++i) {
            const uint32_t line = children_[i];
            Child child{line, NO_FOLDER};
            // The folders of one line are those its path implies, each in
            // another folder.
            const auto from = std::lower_bound(folder_line_.begin() + 1, folder_line_.end(), line);
            for (auto f = from; f != folder_line_.end() && *f == line; ++f) {
                const auto number = static_cast<uint32_t>(f - folder_line_.begin());
                if (folder_parent_[number] == folder) child.folder = number;
            }
            entries.push_back(child);
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Child& a, const Child& b) { return a.line < b.line; });
    return entries;
}

// Hands each entry's line, read with the folders above it, to `each` as
// the names of its path, with the entry's index: for each chain of folders
// above the entries, a reader of paths reads the chain's lines, then each
// entry's line in a copy of it.
template <class Each>
bool FolderIndex::read_paths(MarkedReading& reading, const std::vector<Child>& entries, const Each& each) const {
    std::map<int32_t, std::vector<size_t>> by_context;
    for (size_t i = 0; i < entries.size(); ++i) by_context[context_of(entries[i].line)].push_back(i);
    for (const auto& [context, members] : by_context) {
        std::vector<uint64_t> lines;
        for (int32_t node = context; node >= 0; node = nodes_[static_cast<size_t>(node)].above)
            lines.push_back(nodes_[static_cast<size_t>(node)].line);
        std::reverse(lines.begin(), lines.end());
        const size_t chain = lines.size();
        ListingPaths base(shape_, originals_);
        // The chain's lines, read in order, come before its entries' lines.
        for (const size_t member : members) lines.push_back(entries[member].line);
        const std::vector<size_t>& of = members;
        const bool read = reading.visit(marks_, lines, base, [&](size_t at, const ListingLine& line) {
            if (at < chain) {
                base.read(line);
                return;
            }
            ListingPaths paths = base;
            paths.read(line);
            each(of[at - chain], folder_names(spelling_ == Spelling::utf8 ? paths.original_path() : paths.path()));
        });
        if (!read) return false;
    }
    return true;
}

// The name that each entry's line gives its `component`th folder name, in
// the entries' order.
std::optional<std::vector<std::string>> FolderIndex::read_names(MarkedReading& reading,
                                                                const std::vector<Child>& entries,
                                                                size_t component) const {
    std::vector<std::string> names(entries.size());
    const bool read = read_paths(reading, entries, [&](size_t i, std::vector<std::string> path) {
        if (component < path.size()) names[i] = std::move(path[component]);
    });
    if (!read) return std::nullopt;
    return names;
}

// Notes the folders that a listed folder's entry names, while the notes
// take at most a sixteenth of the archive's size.
void FolderIndex::note_found(std::vector<std::string> path, std::vector<uint32_t> folders) {
    size_t bytes = FOUND_NOTE + folders.size() * sizeof(uint32_t);
    for (const std::string& name : path) bytes += name.size() + sizeof(std::string);
    if (found_bytes_ + bytes > static_cast<uint64_t>(stamp_.size) / 16) {
        found_.clear();
        found_bytes_ = 0;
    }
    if (found_.emplace(std::move(path), std::move(folders)).second) found_bytes_ += bytes;
}

Result<FolderListing, IndexTrouble> FolderIndex::list(const std::vector<std::string>& folder) {
    using Listed = Result<FolderListing, IndexTrouble>;
    if (archive_stamp(archive_) != stamp_) return Listed::failed(IndexTrouble::changed);
    MarkedReading reading(archive_, spelling_ == Spelling::utf8);
    if (!reading.file.is_open()) return Listed::failed(IndexTrouble::unreadable);
    // From the deepest folder on the way that a listing before found.
    std::vector<uint32_t> folders{0};
    size_t depth = 0;
    for (size_t known = folder.size(); known > 0; --known) {
        const auto found =
            found_.find(std::vector<std::string>(folder.begin(), folder.begin() + static_cast<long>(known)));
        if (found != found_.end()) {
            folders = found->second;
            depth = known;
            break;
        }
    }
    FolderListing listing;
    for (;; ++depth) {
        std::vector<Child> entries = children(folders);
        if (depth < folder.size()) std::erase_if(entries, [](const Child& entry) { return entry.folder == NO_FOLDER; });
        std::optional<std::vector<std::string>> names = read_names(reading, entries, depth);
        if (!names) return Listed::failed(IndexTrouble::unreadable);
        if (depth == folder.size()) {
            listing = merged(entries, std::move(*names), folder);
            break;
        }
        folders.clear();
        for (size_t i = 0; i < entries.size(); ++i) {
            if ((*names)[i] == folder[depth]) folders.push_back(entries[i].folder);
        }
        if (folders.empty()) return listing;
    }
    if (archive_stamp(archive_) != stamp_) return Listed::failed(IndexTrouble::changed);
    return listing;
}

Result<std::vector<std::string>, IndexTrouble> FolderIndex::path_at(uint32_t line, size_t depth) {
    using Path = Result<std::vector<std::string>, IndexTrouble>;
    if (archive_stamp(archive_) != stamp_) return Path::failed(IndexTrouble::changed);
    MarkedReading reading(archive_, spelling_ == Spelling::utf8);
    if (!reading.file.is_open()) return Path::failed(IndexTrouble::unreadable);
    std::vector<std::string> path;
    if (!read_paths(reading, {Child{line, NO_FOLDER}},
                    [&](size_t, std::vector<std::string> names) { path = std::move(names); }))
        return Path::failed(IndexTrouble::unreadable);
    if (path.size() < depth) return Path::failed(IndexTrouble::changed);
    path.resize(depth);
    if (archive_stamp(archive_) != stamp_) return Path::failed(IndexTrouble::changed);
    return path;
}

// A folder's entries, each name once (a folder when any entry of that name
// is one) with the first line that names it, noting the folders for the
// listings below it.
FolderListing FolderIndex::merged(const std::vector<Child>& entries, std::vector<std::string> names,
                                  const std::vector<std::string>& folder) {
    FolderListing listing{true, {}, {}};
    std::vector<std::vector<uint32_t>> folders;
    std::unordered_map<std::string, size_t> seen;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto [same, added] = seen.try_emplace(names[i], listing.entries.size());
        if (added) {
            listing.entries.push_back(FolderEntry{std::move(names[i]), false});
            listing.lines.push_back(entries[i].line);
            folders.emplace_back();
        }
        if (entries[i].folder != NO_FOLDER) {
            listing.entries[same->second].folder = true;
            folders[same->second].push_back(entries[i].folder);
        }
    }
    for (size_t i = 0; i < listing.entries.size(); ++i) {
        if (!listing.entries[i].folder) continue;
        std::vector<std::string> path = folder;
        path.push_back(listing.entries[i].name);
        note_found(std::move(path), std::move(folders[i]));
    }
    return listing;
}

Result<FolderListing, IndexTrouble> FolderIndexes::list(const std::string& archive,
                                                        const std::vector<std::string>& folder,
                                                        const IndexReading& reading) {
    Result<FolderListing, IndexTrouble> listed = list_once(archive, folder, reading);
    // Changed between the stamp's check and the reading: read it anew once.
    if (!listed.ok() && listed.why() == IndexTrouble::changed) listed = list_once(archive, folder, reading);
    return listed;
}

Result<FolderListing, IndexTrouble> FolderIndexes::list_once(const std::string& archive,
                                                             const std::vector<std::string>& folder,
                                                             const IndexReading& reading) {
    using Listed = Result<FolderListing, IndexTrouble>;
    Result<FolderIndex*, IndexTrouble> whole = whole_index(archive, reading);
    if (!whole.ok() && whole.why() == IndexTrouble::too_large) {
        // Only the folder asked for, for this once.
        Result<FolderIndex, IndexTrouble> built =
            FolderIndex::build(archive, spelling_, std::numeric_limits<size_t>::max(), &folder, reading);
        if (!built.ok()) return Listed::failed(built.why());
        return built.value().list(folder);
    }
    if (!whole.ok()) return Listed::failed(whole.why());
    Listed listed = whole.value()->list(folder);
    // The notes of found folders grow with each listing.
    drop_until(0);
    return listed;
}

Result<std::vector<std::string>, IndexTrouble> FolderIndexes::path_at(const std::string& archive, uint32_t line,
                                                                      size_t depth) {
    using Path = Result<std::vector<std::string>, IndexTrouble>;
    Result<FolderIndex*, IndexTrouble> whole = whole_index(archive);
    if (!whole.ok()) return Path::failed(whole.why());
    return whole.value()->path_at(line, depth);
}

// The kept index of the archive as it is now, built and kept when missing.
Result<FolderIndex*, IndexTrouble> FolderIndexes::whole_index(const std::string& archive, const IndexReading& reading) {
    using Whole = Result<FolderIndex*, IndexTrouble>;
    const std::optional<ArchiveStamp> now = archive_stamp(archive);
    const auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.archive == archive; });
    if (kept != kept_.end() && now && kept->index.stamp() == *now) {
        kept->used = ++uses_;
        return &kept->index;
    }
    if (kept != kept_.end()) kept_.erase(kept);
    if (!now) return Whole::failed(IndexTrouble::unreadable);
    // A quarter of the archive, the notes of found folders (a sixteenth)
    // included.
    const size_t limit = std::min(budget_, static_cast<size_t>(now->size / 4 - now->size / 16));
    Result<FolderIndex, IndexTrouble> built = FolderIndex::build(archive, spelling_, limit, nullptr, reading);
    if (!built.ok()) return Whole::failed(built.why());
    drop_until(built.value().memory());
    kept_.push_back(Kept{archive, std::move(built.value()), ++uses_});
    return &kept_.back().index;
}

// Drops the indexes used least lately until `room` more bytes fit the budget.
void FolderIndexes::drop_until(size_t room) {
    size_t total = memory();
    while (!kept_.empty() && total + room > budget_) {
        const auto oldest =
            std::min_element(kept_.begin(), kept_.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
        total -= oldest->index.memory();
        kept_.erase(oldest);
    }
}

size_t FolderIndexes::memory() const {
    size_t total = 0;
    for (const Kept& kept : kept_) total += kept.index.memory();
    return total;
}
