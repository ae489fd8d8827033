/*
 * PathView keeps one lazily computed HitPaths for each medium index. print gets them through
 * paths_of, which works them out once, showing a progress line when this is slow, and caches
 * failures too. It then pages through them PAGE_ROWS at a time with page_through. A failure shows
 * as one message row on sub-page 0.
 */
#include "results/path_view.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "results/subpages.h"
#include "screen/conio.h"
#include "text/messages.h"

namespace {

// A reconstruction that takes longer than this shows its progress.
constexpr auto QUIET_TIME = std::chrono::milliseconds(300);

// The progress line on the page's first row, redrawn when its figure moves.
class ProgressLine {
public:
    void operator()(uint64_t done, uint64_t total) {
        // Nothing is drawn until QUIET_TIME has passed, so quick rebuilds show no progress.
        if (std::chrono::steady_clock::now() - start_ < QUIET_TIME) return;
        // For example, 250 done of 1000 gives 25; a total of zero counts as 100.
        const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
        // The line is redrawn only when the figure changes.
        if (percent == shown_) return;
        shown_ = percent;
        draw_row_text(REBUILDING_PATHS, FIRST_ROW);
        gotoxy(46, FIRST_ROW);
        cprintf("%d %%", percent);
        console_idle();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    int shown_ = -1;
};

const char* failure_text(HitPathsStatus status) {
    return status == HitPathsStatus::changed ? ARCHIVE_CHANGED : CANNOT_OPEN_FILE;
}

}   // namespace

const HitPaths& PathView::paths_of(size_t index, const Elemento& medium) {
    // `index` must be below the media count given to the constructor.
    std::optional<HitPaths>& paths = paths_[index];
    if (!paths) {
        if (medium.places.archive.empty()) {
            // Failures are stored too, so a later call does not retry them.
            paths = HitPaths{HitPathsStatus::unreadable, {}};
        } else if (!medium.places.read_whole) {
            paths = HitPaths{HitPathsStatus::changed, {}};
        } else {
            ProgressLine progress;
            paths = hit_paths(medium.places.archive, medium.places.offsets, medium.places.stamp, std::ref(progress));
        }
    }
    return *paths;
}

int PathView::print(size_t index, const Elemento& medium, size_t& page) {
    const HitPaths& paths = paths_of(index, medium);
    const bool failed = paths.status != HitPathsStatus::done;
    // A failure always shows on sub-page 0.
    page = failed ? 0 : std::min(page, last_subpage(paths.paths.size()));
    return page_through(page, [&](size_t shown, bool& more) {
        if (failed) {
            draw_row_text(failure_text(paths.status), FIRST_ROW);
            return 1;
        }
        const size_t first = shown * PAGE_ROWS;
        const size_t end = std::min(paths.paths.size(), first + PAGE_ROWS);
        for (size_t i = first; i < end; ++i) {
            const HitPath& hit = paths.paths[i];
            draw_row_text(hit.has_path ? shown_path(hit.text) : hit.text, FIRST_ROW + static_cast<int>(i - first));
        }
        // This tells page_through whether the right arrow can turn to another sub-page.
        more = end < paths.paths.size();
        return static_cast<int>(end - first);
    });
}
