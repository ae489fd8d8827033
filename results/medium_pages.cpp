#include "results/medium_pages.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "results/subpages.h"
#include "screen/keys.h"
#include "screen/palette.h"
#include "screen/walk_progress.h"
#include "text/messages.h"

namespace {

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

// The walk from the start for the entries: counts the segments and marks
// where some sub-pages begin, up to the last of the search's hits.
class EntryCount : public WalkSink {
public:
    EntryCount(SubpageMarks<uint32_t>& marks, int hits) : marks_(marks), left_(hits) {}
    void matched(std::string_view text, uint64_t line) override {
        const size_t segments = segments_in(text);
        for (size_t first = (rows + PAGE_ROWS - 1) / PAGE_ROWS * PAGE_ROWS; first < rows + segments;
             first += PAGE_ROWS) {
            const size_t page = first / PAGE_ROWS;
            if (marks_.due(page, line)) marks_.add(page, line, static_cast<uint32_t>(first - rows));
        }
        rows += segments;
        --left_;
    }
    bool enough() const override { return stopped || left_ <= 0; }
    size_t rows = 0;
    bool stopped = false;

private:
    SubpageMarks<uint32_t>& marks_;
    int left_;
};

// One sub-page of entries, `skip` segments after the start of the walk's
// first line.
class EntryPage : public WalkSink {
public:
    explicit EntryPage(uint64_t skip) : skip_(skip) {}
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
    uint64_t skip_;
};

// The pass from the start for the paths, the walk's or the lookups' (the
// `Finder`, which gives the places): counts the hits and marks the place of
// some sub-pages' first, up to the last of the search's hits.
template <class Finder>
class PathCount : public WalkSink {
public:
    PathCount(Finder& finder, SubpageMarks<WalkPlace>& marks, int hits) : finder_(finder), marks_(marks), hits_(hits) {}
    void path(const HitPath&, uint64_t line) override {
        const size_t page = rows / PAGE_ROWS;
        if (rows++ % PAGE_ROWS == 0 && marks_.due(page, line)) marks_.add(page, line, finder_.place_here(line));
    }
    bool wants_text() const override { return false; }
    bool enough() const override { return stopped || rows >= static_cast<size_t>(std::max(hits_, 0)); }
    bool wants_places() const override { return true; }
    size_t rows = 0;
    bool stopped = false;

private:
    Finder& finder_;
    SubpageMarks<WalkPlace>& marks_;
    int hits_;
};

// One sub-page of paths, `skip` hits after the walk's first, its row `lit`
// lit; keeps the hit on that row (on the first while none is lit).
class PathPage : public WalkSink {
public:
    PathPage(uint64_t skip, int lit) : skip_(skip), lit_(lit) {}
    void path(const HitPath& hit, uint64_t) override {
        if (skip_ > 0) {
            --skip_;
            return;
        }
        if (rows >= PAGE_ROWS) return;
        if (rows == std::max(lit_, 0)) chosen = hit;
        draw_row_text(hit.has_path ? shown_path(hit.text) : hit.text, FIRST_ROW + rows,
                      rows == lit_ ? PATH_LIT : PLAIN);
        ++rows;
    }
    // The hits skipped need no text.
    bool wants_text() const override { return skip_ == 0; }
    bool enough() const override { return rows == PAGE_ROWS; }
    int rows = 0;
    HitPath chosen;

private:
    uint64_t skip_;
    int lit_;
};

// A sub-page's hits looked up from its mark. The pass from the first hit
// looked each of them up already, so a lookup unsure now can only meet a
// file that cannot be read as it was.
WalkEnd looked_up_from(HitLookups& lookups, const WalkPlace& place, WalkSink& sink) {
    const LookedUp looked = lookups.run_from(place, sink);
    return looked.finished ? looked.end : WalkEnd::unreadable;
}

const char* failure_text(WalkEnd end) { return end == WalkEnd::changed ? ARCHIVE_CHANGED : CANNOT_OPEN_FILE; }

// Shows that the view could not be read, on one sub-page.
SubpageEnd show_failure(WalkEnd end) {
    return page_through(0, [end](size_t) {
        draw_row_text(failure_text(end), FIRST_ROW);
        return DrawnSubpage{1, false};
    });
}

// Pages through a view from sub-page `page`; `draw(mark, skip)` walks from
// the mark before the sub-page shown, past `skip` rows, and draws it, and
// gives how the walk ended and the rows it drew. A view whose walk from the
// start Esc stopped ends as Esc on a page does.
template <class Place, class Draw>
SubpageEnd page_through_view(const MediumView<Place>& view, size_t page, Draw draw) {
    if (view.stopped) return SubpageEnd{keycode::esc, page};
    if (view.end != WalkEnd::done) return show_failure(view.end);
    return page_through(std::min(page, last_subpage(view.rows)), [&](size_t shown) {
        const auto* mark = view.marks.before(shown);
        if (!mark) return DrawnSubpage{};
        const std::pair<WalkEnd, int> drawn = draw(*mark, (shown - mark->page) * PAGE_ROWS);
        if (drawn.first != WalkEnd::done) {
            draw_row_text(failure_text(drawn.first), FIRST_ROW);
            return DrawnSubpage{1, false};
        }
        return DrawnSubpage{drawn.second, (shown + 1) * PAGE_ROWS < view.rows};
    });
}

// The paths of a medium whose hits the search placed, looked up: true when
// every hit was, else the view is left to the walk.
bool looked_up(PathView& view, const Elemento& medium) {
    const HitPlaces& places = medium.places;
    if (places.hit_lines.empty()) return false;
    view.lookups.emplace(places.archive, places.stamp, places.shape, places.hit_lines);
    PathCount count(*view.lookups, view.marks, medium.trovate);
    const LookedUp looked = view.lookups->run(count);
    if (!looked.finished) {
        view.lookups.reset();
        view.marks = {};
        return false;
    }
    view.end = looked.end;
    view.rows = count.rows;
    return true;
}

}   // namespace

MediumPages::EntryView& MediumPages::entries() {
    if (!entries_ || entries_->stopped) {
        const HitPlaces& places = medium_.places;
        entries_.emplace(EntryView{HitWalk(places.archive, places.stamp, medium_.word, false), {}, {}, {}, {}});
        EntryView& view = *entries_;
        EntryCount count(view.marks, medium_.trovate);
        if (places.read_whole) {
            WalkProgress entering([] { draw_row_text(READING_ENTRIES, FIRST_ROW); }, FIRST_ROW);
            view.end = view.walk.run(
                count, [&](uint64_t done, uint64_t) { count.stopped = entering.stopped(done, places.text_size); });
        } else {
            view.end = WalkEnd::changed;
        }
        view.rows = count.rows;
        view.stopped = count.stopped;
    }
    return *entries_;
}

PathView& MediumPages::paths() {
    if (!paths_ || paths_->stopped) {
        const HitPlaces& places = medium_.places;
        paths_.emplace(PathView{{HitWalk(places.archive, places.stamp, medium_.word, true), {}, {}, {}, {}}, {}});
        PathView& view = *paths_;
        PathCount count(view.walk, view.marks, medium_.trovate);
        if (places.archive.empty()) {
            view.end = WalkEnd::unreadable;
        } else if (!places.read_whole) {
            view.end = WalkEnd::changed;
        } else if (looked_up(view, medium_)) {
            return view;
        } else {
            WalkProgress entering([] { draw_row_text(REBUILDING_PATHS, FIRST_ROW); }, FIRST_ROW);
            view.end = view.walk.run(
                count, [&](uint64_t done, uint64_t) { count.stopped = entering.stopped(done, places.text_size); });
        }
        view.rows = count.rows;
        view.stopped = count.stopped;
    }
    return *paths_;
}

SubpageEnd MediumPages::print_entries(size_t page) {
    EntryView& view = entries();
    return page_through_view(view, page, [&](const SubpageMarks<uint32_t>::Mark& mark, uint64_t skip) {
        EntryPage drawn(mark.place + skip);
        const WalkEnd end = view.walk.run_from(WalkPlace{mark.line, -1}, drawn);
        return std::pair(end, drawn.rows);
    });
}

PathsShown MediumPages::print_paths(size_t page, int lit) {
    PathView& view = paths();
    PathsShown shown;
    std::optional<size_t> first_shown;
    shown.end = page_through_view(view, page, [&](const SubpageMarks<WalkPlace>::Mark& mark, uint64_t skip) {
        const size_t at = mark.page + skip / PAGE_ROWS;
        if (!first_shown) first_shown = at;
        if (at != *first_shown) lit = -1;
        PathPage drawn(skip, lit);
        const WalkEnd end =
            view.lookups ? looked_up_from(*view.lookups, mark.place, drawn) : view.walk.run_from(mark.place, drawn);
        const bool done = end == WalkEnd::done;
        shown = PathsShown{{}, done ? drawn.rows : 0, done ? lit : -1, done ? drawn.chosen : HitPath{}};
        return std::pair(end, drawn.rows);
    });
    return shown;
}
