// One walk through an archive for a search's word: the scan's matched lines
// and, when asked for, their paths, handed on as they are found, with
// nothing kept per hit. A walk from the start notes where reading can go on
// later (a mark every block), so that a later walk can start at any line,
// with the folders above it read again from their own lines.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/archive_scan.h"
#include "engine/hit_paths.h"
#include "listings/listing_paths.h"
#include "listings/listing_reader.h"
#include "text/input_file.h"

// The lines of a listing's text, whole, from blocks in order: a line that
// runs across blocks keeps its head, as far as the reader of paths needs
// it, and its last bytes.
class WholeLines {
public:
    // Lines begin at the text's offset `at`.
    void restart(uint64_t at);
    // The lines that end in the block `text` at the offset `at`, each
    // handed to `on_line` (the line, where it starts, where the next
    // begins), which answers false to stop; a long line's head is kept as
    // far as the reader of paths needs it. False when reading was stopped.
    // With the block's original spelling, each line that is not cut has its
    // own.
    template <class Each>
    bool add(std::string_view text, const std::optional<std::string_view>& original, uint64_t at,
             const ListingPaths& paths, const Each& on_line);
    // The end of the text: an unfinished last line.
    template <class Each>
    void finish(uint64_t at, const Each& on_line) {
        if (long_) on_line(finish_long(), start_, at);
    }

private:
    std::string head_;
    std::string tail_;
    bool long_ = false;
    bool cut_ = false;
    bool cut_spacer_ = true;
    std::string original_;   // a long line's original spelling, while it is not cut
    bool keep_original_ = false;
    size_t head_limit_ = 0;
    uint64_t start_ = 0;   // where the current line begins

    void keep_tail(size_t size);
    ListingLine finish_long();
    void start_long(size_t head_needed, bool original);
    void add_long(std::string_view bytes, std::string_view original);
    static std::string_view without_cr(std::string_view line) {
        return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
    }
};

template <class Each>
bool WholeLines::add(std::string_view block, const std::optional<std::string_view>& original, uint64_t at,
                     const ListingPaths& paths, const Each& on_line) {
    size_t from = 0;
    size_t original_from = 0;
    while (from < block.size()) {
        const void* found = std::memchr(block.data() + from, '\n', block.size() - from);
        const size_t end = found ? static_cast<size_t>(static_cast<const char*>(found) - block.data()) : block.size();
        const std::string_view bytes = block.substr(from, end - from);
        // The original has its line ends where the text has them.
        std::string_view spelled;
        if (original) {
            const size_t original_end = std::min(original->find('\n', original_from), original->size());
            spelled = original->substr(original_from, original_end - original_from);
            original_from = original_end + 1;
        }
        if (!found) {
            if (!long_) start_long(paths.head_needed(), original.has_value());
            add_long(bytes, spelled);
            return true;
        }
        const uint64_t next = at + end + 1;
        const uint64_t start = start_;
        start_ = next;
        bool going_on = true;
        if (long_) {
            add_long(bytes, spelled);
            going_on = on_line(finish_long(), start, next);
        } else {
            ListingLine line{without_cr(bytes)};
            if (original) {
                line.original = without_cr(spelled);
                line.has_original = true;
            }
            going_on = on_line(line, start, next);
        }
        if (!going_on) return false;
        from = end + 1;
    }
    return true;
}

// The folders above a line, as the offsets of the lines that named them,
// shared between the places that note them: a folder is a node pointing to
// the one above it.
struct FolderNode {
    uint64_t line;
    int32_t above;   // -1 at the top
};

// A listing's text read block by block, from its start or from a mark that
// a walk from the start noted.
struct MarkedReading {
    static constexpr size_t BLOCK = 256 * 1024;
    MarkedReading(const std::string& archive, bool originals);
    InputFile file;
    ListingReader reader;
    WholeLines lines;
    bool positioned = false;
    uint64_t next_at = 0;   // the text's offset of the next block

    // Positions the reading so that its next block holds `offset`, or
    // begins before it no further back than the mark before it; the text's
    // start when no mark comes before it.
    bool go_to(const std::vector<ListingMark>& marks, uint64_t offset);
    // Hands each of the lines that begin at `starts` (in order) to `each`,
    // with its index in `starts`, in one sweep forward, going to a later
    // mark where that is shorter; false when the text cannot be read.
    bool visit(const std::vector<ListingMark>& marks, const std::vector<uint64_t>& starts, const ListingPaths& paths,
               const std::function<void(size_t, const ListingLine&)>& each);
};

// The folders above each line of a walk from the start, as the offsets of
// the lines that named them: the line that began the tree, then each
// folder's line; made into nodes only for the lines that ask for them.
class FolderChain {
public:
    // The line that begins at `start`, read by `paths` as `kind`.
    void note(const ListingPaths& paths, LineKind kind, uint64_t start);
    // The node of the folders above the line noted last (-1 for none), made
    // in `nodes` where missing.
    int32_t node(std::vector<FolderNode>& nodes);

private:
    // The lines its folders stand on now, and their nodes once made (-1
    // before).
    std::vector<uint64_t> live_;
    std::vector<int32_t> live_nodes_;
    bool started_ = false;
    uint64_t start_line_ = 0;   // the line that began the tree
    int32_t start_node_ = -1;
};

// What a walk hands on.
class WalkSink {
public:
    virtual ~WalkSink() = default;
    // A matched line's text behind its prefix (its first SHOWN_LINE bytes).
    virtual void matched(std::string_view, uint64_t) {}
    // A matched line's path (or its text where it has none), when paths
    // are asked for.
    virtual void path(const HitPath&, uint64_t) {}
    // False when only where the hits are matters, not their paths' text.
    virtual bool wants_text() const { return true; }
    // True when the walk may stop at the end of the block.
    virtual bool enough() const { return false; }
    // True when the sink asks for places (place_here) during a walk from
    // the start: only then are the folders above each line noted.
    virtual bool wants_places() const { return false; }
};

// A place to start a later walk: a matched line, and the folders above it
// (the last node, -1 for none).
struct WalkPlace {
    uint64_t line = 0;
    int32_t folders = -1;
};

enum class WalkEnd { done, changed, unreadable };

class HitWalk {
public:
    // How the hits' paths and lines are handed on: as code page 850 text,
    // or in UTF-8 as the listing spells them (code page 850 converted).
    enum class Spelling { cp850, utf8 };

    // A walk through the archive (its name as the system spells it) as it
    // was scanned, for the word; with `paths` the hits' paths are worked
    // out too.
    HitWalk(std::string archive, const ArchiveStamp& scanned, const std::string& word, bool paths,
            Spelling spelling = Spelling::cp850, WordSpelling word_spelling = WordSpelling::cp850);

    // From the start to the end, noting the marks that later walks start
    // from. `changed` when the archive is no longer the one scanned.
    WalkEnd run(WalkSink& sink, const HitPathsProgress& progress = {});
    // From a place that a walk from the start gave, up to the sink's
    // enough().
    WalkEnd run_from(const WalkPlace& place, WalkSink& sink);

    // The place of the matched line that begins at `line`, met in the walk
    // from the start just now, its folders noted among the nodes.
    WalkPlace place_here(uint64_t line);

private:
    struct Reading;
    WalkEnd checked(const std::function<WalkEnd(Reading&)>& walk_with);
    WalkEnd walk(Reading& reading, uint64_t from, WalkSink& sink, const HitPathsProgress& progress);
    bool read_folders(Reading& reading, int32_t last);

    std::string hit_text(const ListingPaths& paths, const ListingLine& line, bool has_path) const;

    std::string archive_;
    ArchiveStamp scanned_;
    SearchWord word_;
    bool paths_;
    Spelling spelling_;
    bool originals_ = false;           // the listing's own spelling is read beside its text
    std::vector<ListingMark> marks_;   // one at each block's start but the first
    ListingMark before_;               // the mark behind the block read last
    ListingShape shape_ = ListingShape::ascii_tree;
    std::vector<FolderNode> nodes_;
    FolderChain chain_;   // the walk from the start's folders
};
