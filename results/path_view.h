// The viewer's path view: each row one hit's path within its medium. The
// paths of a medium are worked out from its archive when the view first
// shows it, and kept while the viewer is open.
#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/hit_paths.h"
#include "results/elemento.h"

class PathView {
public:
    explicit PathView(size_t media) : paths_(media) {}

    // Shows the paths of medium `index` from sub-page `page` (the last one
    // when it has fewer), as Elemento::print shows the entries.
    int print(size_t index, const Elemento& medium, size_t& page);

private:
    const HitPaths& paths_of(size_t index, const Elemento& medium);

    std::vector<std::optional<HitPaths>> paths_;
};
