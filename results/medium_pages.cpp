#include "results/medium_pages.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string_view>
#include <utility>

#include "results/subpages.h"
#include "screen/conio.h"
#include "text/messages.h"

namespace {

// A walk that takes longer than this shows its progress.
constexpr auto QUIET_TIME = std::chrono::milliseconds(300);

// The progress line on the page's first row, redrawn when its figure moves.
class ProgressLine {
public:
    void operator()(uint64_t done, uint64_t total) {
        if (std::chrono::steady_clock::now() - start_ < QUIET_TIME) return;
        const int percent = total == 0 ? 100 : static_cast<int>(std::min(done, total) * 100 / total);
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

// The segments of a matched line: its text split at ':', the line's end
// closing the last one.
template <class Each>
void for_each_segment(std::string_view text, Each each) {
    for (;;) {
        const size_t colon = text.find(':');
        if (!each(text.substr(0, colon))) return;
        if (colon == std::string_view::npos) return;
        text.remove_prefix(colon + 1);
    }
}

size_t segments_in(std::string_view text) { return static_cast<size_t>(std::count(text.begin(), text.end(), ':')) + 1; }

// The walk from the start for the entries: counts the segments and notes
// where each sub-page begins, up to the last of the search's hits.
class EntryCount : public WalkSink {
public:
    EntryCount(std::function<void(uint64_t, uint32_t)> note, int hits) : note_(std::move(note)), left_(hits) {}
    void matched(std::string_view text, uint64_t line) override {
        const size_t segments = segments_in(text);
        for (size_t first = (rows + PAGE_ROWS - 1) / PAGE_ROWS * PAGE_ROWS; first < rows + segments; first += PAGE_ROWS)
            note_(line, static_cast<uint32_t>(first - rows));
        rows += segments;
        --left_;
    }
    bool enough() const override { return left_ <= 0; }
    size_t rows = 0;

private:
    std::function<void(uint64_t, uint32_t)> note_;
    int left_;
};

// One sub-page of entries, from a segment of its first line on.
class EntryPage : public WalkSink {
public:
    explicit EntryPage(uint32_t skip) : skip_(skip) {}
    void matched(std::string_view text, uint64_t) override {
        for_each_segment(text, [this](std::string_view segment) {
            if (rows == PAGE_ROWS) return false;
            if (skip_ > 0) {
                --skip_;
                return true;
            }
            draw_segment(segment, FIRST_ROW + rows++, true);
            return true;
        });
    }
    bool enough() const override { return rows == PAGE_ROWS; }
    int rows = 0;

private:
    uint32_t skip_;
};

// The walk from the start for the paths: counts the hits and notes the
// place of each sub-page's first, up to the last of the search's hits.
class PathCount : public WalkSink {
public:
    PathCount(std::function<void(uint64_t)> note, int hits) : note_(std::move(note)), hits_(hits) {}
    void path(const HitPath&, uint64_t line) override {
        if (rows++ % PAGE_ROWS == 0) note_(line);
    }
    bool wants_text() const override { return false; }
    bool enough() const override { return rows >= static_cast<size_t>(std::max(hits_, 0)); }
    bool wants_places() const override { return true; }
    size_t rows = 0;

private:
    std::function<void(uint64_t)> note_;
    int hits_;
};

class PathPage : public WalkSink {
public:
    void path(const HitPath& hit, uint64_t) override {
        if (rows < PAGE_ROWS) draw_row_text(hit.has_path ? shown_path(hit.text) : hit.text, FIRST_ROW + rows++);
    }
    bool enough() const override { return rows == PAGE_ROWS; }
    int rows = 0;
};

const char* failure_text(WalkEnd end) { return end == WalkEnd::changed ? ARCHIVE_CHANGED : CANNOT_OPEN_FILE; }

// Shows that the view could not be read, on one sub-page.
int show_failure(WalkEnd end, size_t& page) {
    page = 0;
    return page_through(page, [end](size_t, bool&) {
        draw_row_text(failure_text(end), FIRST_ROW);
        return 1;
    });
}

// Pages through a view of `rows` rows from sub-page `page`; `draw(shown)`
// walks to sub-page `shown` and draws it, and gives how the walk ended and
// the rows it drew.
template <class Draw>
int page_through_view(WalkEnd end, size_t rows, size_t& page, Draw draw) {
    if (end != WalkEnd::done) return show_failure(end, page);
    page = std::min(page, last_subpage(rows));
    return page_through(page, [&](size_t shown, bool& more) {
        const std::pair<WalkEnd, int> drawn = draw(shown);
        if (drawn.first != WalkEnd::done) {
            draw_row_text(failure_text(drawn.first), FIRST_ROW);
            return 1;
        }
        more = (shown + 1) * PAGE_ROWS < rows;
        return drawn.second;
    });
}

}   // namespace

MediumPages::View& MediumPages::entries() {
    if (!entries_) {
        const HitPlaces& places = medium_.places;
        entries_.emplace(View{HitWalk(places.archive, places.stamp, medium_.word, false)});
        EntryCount count(
            [this](uint64_t line, uint32_t segment) {
                entry_places_.push_back({line, segment});
            },
            medium_.trovate);
        entries_->end = places.read_whole ? entries_->walk.run(count) : WalkEnd::changed;
        entries_->rows = count.rows;
    }
    return *entries_;
}

MediumPages::View& MediumPages::paths() {
    if (!paths_) {
        const HitPlaces& places = medium_.places;
        paths_.emplace(View{HitWalk(places.archive, places.stamp, medium_.word, true)});
        View& view = *paths_;
        PathCount count([&](uint64_t line) { path_places_.push_back(view.walk.place_here(line)); }, medium_.trovate);
        if (places.archive.empty()) {
            view.end = WalkEnd::unreadable;
        } else if (!places.read_whole) {
            view.end = WalkEnd::changed;
        } else {
            ProgressLine progress;
            view.end = view.walk.run(count, [&](uint64_t done, uint64_t) { progress(done, places.text_size); });
        }
        view.rows = count.rows;
    }
    return *paths_;
}

int MediumPages::print_entries(size_t& page) {
    const View& view = entries();
    return page_through_view(view.end, view.rows, page, [&](size_t shown) {
        if (shown >= entry_places_.size()) return std::pair(WalkEnd::done, 0);
        const EntryPlace& place = entry_places_[shown];
        EntryPage drawn(place.segment);
        const WalkEnd end = entries_->walk.run_from(WalkPlace{place.line, -1}, drawn);
        return std::pair(end, drawn.rows);
    });
}

int MediumPages::print_paths(size_t& page) {
    const View& view = paths();
    return page_through_view(view.end, view.rows, page, [&](size_t shown) {
        if (shown >= path_places_.size()) return std::pair(WalkEnd::done, 0);
        PathPage drawn;
        const WalkEnd end = paths_->walk.run_from(path_places_[shown], drawn);
        return std::pair(end, drawn.rows);
    });
}
