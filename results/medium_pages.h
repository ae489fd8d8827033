// The sub-pages of the medium that the viewer shows, read from its archive:
// entering a view of the medium walks through the archive once and notes
// where some sub-pages start (a line and the segment within it for the
// entries, a hit and the folders above it for the paths), a mark every
// hundred-odd sub-pages and one at least every half megabyte of text; each
// sub-page is then read again by a walk from the nearest mark before it.
// The paths of a medium whose hits the search placed are looked up from
// the hits' lines instead (engine/hit_lookup.h), with the same marks; the
// walk takes over where a lookup cannot be sure. Nothing of the medium is
// kept per hit or per sub-page beyond the search's few placed hits, and only
// the current medium's marks are kept at all.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/hit_lookup.h"
#include "engine/hit_paths.h"
#include "engine/hit_walk.h"
#include "results/elemento.h"
#include "results/subpages.h"

// The marks of one view: where the walk to a sub-page starts.
template <class Place>
class SubpageMarks {
public:
    // A mark every this many sub-pages, and one at the first sub-page that
    // begins this many bytes of text after the last mark.
    static constexpr size_t EVERY_PAGES = 128;
    static constexpr uint64_t EVERY_BYTES = 512 << 10;

    struct Mark {
        size_t page;
        uint64_t line;   // where the sub-page's first line begins
        Place place;
    };

    // True when sub-page `page`, beginning on the line at `line`, gets a mark.
    bool due(size_t page, uint64_t line) const {
        return marks_.empty() || page - marks_.back().page >= EVERY_PAGES || line - marks_.back().line >= EVERY_BYTES;
    }
    void add(size_t page, uint64_t line, const Place& place) { marks_.push_back(Mark{page, line, place}); }
    // The last mark at or before sub-page `page`; null when there is none.
    const Mark* before(size_t page) const {
        const auto after = std::upper_bound(marks_.begin(), marks_.end(), page,
                                            [](size_t wanted, const Mark& mark) { return wanted < mark.page; });
        return after == marks_.begin() ? nullptr : &*(after - 1);
    }

private:
    std::vector<Mark> marks_;
};

// A view of a medium, the entries or the paths: the walk through its
// archive, how the walk from the start ended, the rows it found and its marks.
template <class Place>
struct MediumView {
    HitWalk walk;
    WalkEnd end = WalkEnd::done;
    size_t rows = 0;
    bool stopped = false;   // Esc ended the walk from the start
    SubpageMarks<Place> marks;
};

// The path view: its walk, or the lookups of its hits when it has them.
struct PathView : MediumView<WalkPlace> {
    std::optional<HitLookups> lookups;
};

// The path view's sub-page as a key ended it: its rows, the row lit (-1
// while none is) and the hit on it, or on the first row while none is lit.
struct PathsShown {
    SubpageEnd end;
    int rows = 0;
    int lit = -1;
    HitPath hit;
};

class MediumPages {
public:
    explicit MediumPages(const Elemento& medium) : medium_(medium) {}

    // Shows the medium's entries, or its hits' paths, from sub-page `page`
    // (the last one when it has fewer); gives the key that ended the
    // display and the sub-page shown then. Entering a view shows its
    // progress when the walk takes a while; Esc typed meanwhile stops it and
    // ends the display as Esc on a page does, and other keys typed meanwhile
    // are acted on afterwards.
    SubpageEnd print_entries(size_t page);
    // The paths with the row `lit` of sub-page `page` lit (none for -1);
    // a sub-page turned to with the right arrow shows none lit.
    PathsShown print_paths(size_t page, int lit = -1);

private:
    // An entry's place: the sub-page's first segment within its line.
    using EntryView = MediumView<uint32_t>;

    EntryView& entries();
    PathView& paths();

    const Elemento& medium_;
    std::optional<EntryView> entries_;
    std::optional<PathView> paths_;
};
