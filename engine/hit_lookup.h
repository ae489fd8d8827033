// The paths of hits whose lines the scan has placed, found without walking
// the archive: a hit's folders are read back from its own line, up to the
// hit before it, so that what lies between two hits is passed over at the
// speed of a byte search. It gives what the walk from the start
// (engine/hit_walk.h) gives, in the same order, or stops where it cannot be
// sure of that, saying how many hits it has handed on. A view that pages
// through a medium's hits looks them up again from places noted on the way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/archive_scan.h"
#include "engine/hit_walk.h"
#include "listings/listing_form.h"

// How far a lookup came: `finished` when every hit was handed on (or the
// sink had enough), else the walk goes on after the first `handed` hits.
struct LookedUp {
    WalkEnd end = WalkEnd::done;
    bool finished = false;
    size_t handed = 0;
};

// Whether the hits of a scan can be looked up: those of a code page 850 tree.
bool hits_can_be_looked_up(const ArchiveScan& scan);

// Hands each hit's path (or its line, where it has none) to the sink in
// UTF-8, as HitWalk with Spelling::utf8 does, stopping at the sink's
// enough(). The hits are those the scan placed, or, when it placed none or
// not all, those that a scan of the archive for the word (code page 850)
// finds again. The archive is named as the system spells it.
LookedUp look_up_hits(const std::string& archive, const ArchiveScan& scan, const std::string& word, WalkSink& sink);

// The hits' paths looked up as the scan reads the archive, from the block
// it has just read, so that the archive is read once: given to the scan as
// a MatchSink, it hands each path on to the sink as look_up_hits does, up
// to a hit it cannot be sure of or the sink's enough().
class LookupsInScan : public MatchSink {
public:
    explicit LookupsInScan(WalkSink& sink);
    ~LookupsInScan() override;
    LookupsInScan(const LookupsInScan&) = delete;
    LookupsInScan& operator=(const LookupsInScan&) = delete;

    void matched(std::string_view text, uint64_t line) override;
    void scanned(const ListingBlock& block, ListingShape shape, ListingEncoding encoding) override;
    // How far the lookups came, once the scan has ended as told; none when
    // its hits cannot be looked up, and what was handed on is then not to
    // be used.
    std::optional<LookedUp> finish(const ArchiveScan& scan);

private:
    class Blocks;
    std::unique_ptr<Blocks> blocks_;
};

// The hits of one medium looked up from the lines where they begin, for a
// view that pages through them, as HitWalk walks for it: a pass from the
// first hit notes the places that later passes start from, and each hit's
// path (or its line) is handed on as code page 850 text.
class HitLookups {
public:
    // The archive (named as the system spells it) as scanned, a code page 850
    // tree of the shape, and where its hits begin, in order.
    HitLookups(std::string archive, const ArchiveStamp& scanned, ListingShape shape, std::vector<uint64_t> hit_lines);

    // From the first hit, noting the folders above each one for place_here.
    LookedUp run(WalkSink& sink);
    // From a place that run gave, up to the sink's enough().
    LookedUp run_from(const WalkPlace& place, WalkSink& sink);
    // The place of the hit that run handed on just now, its folders noted
    // among the nodes.
    WalkPlace place_here(uint64_t line);

private:
    LookedUp pass(const WalkPlace& place, WalkSink& sink, FolderChain* chain);

    std::string archive_;
    ArchiveStamp scanned_;
    ListingShape shape_;
    std::vector<uint64_t> hit_lines_;
    std::vector<FolderNode> nodes_;
    FolderChain chain_;   // the pass from the first hit's folders
};
