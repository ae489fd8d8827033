// The sub-pages of the medium that the viewer shows, read from its archive:
// entering a view of the medium walks through the archive once and notes
// where each sub-page starts (a line and the segment within it for the
// entries, a hit and the folders above it for the paths); each sub-page is
// then read again from there. Nothing of the medium is kept per hit, and
// only the current medium's places are kept at all.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/hit_walk.h"
#include "results/elemento.h"

class MediumPages {
public:
    explicit MediumPages(const Elemento& medium) : medium_(medium) {}

    // Shows the medium's entries, or its hits' paths, from sub-page `page`
    // (the last one when it has fewer), which is on return the sub-page
    // that was shown; returns the key that ended the display.
    int print_entries(size_t& page);
    int print_paths(size_t& page);

private:
    struct EntryPlace {
        uint64_t line;
        uint32_t segment;   // the sub-page's first segment within the line
    };
    struct View {
        HitWalk walk;
        WalkEnd end = WalkEnd::done;
        size_t rows = 0;
    };

    View& entries();
    View& paths();

    const Elemento& medium_;
    std::optional<View> entries_;
    std::vector<EntryPlace> entry_places_;   // one per sub-page
    std::optional<View> paths_;
    std::vector<WalkPlace> path_places_;   // one per sub-page
};
