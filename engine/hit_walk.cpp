#include "engine/hit_walk.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "listings/listing_lines.h"
#include "text/input_file.h"

namespace {

// A line that runs across read blocks keeps at least this much of its end.
constexpr size_t LINE_TAIL = 256;

}   // namespace

void WholeLines::restart(uint64_t at) {
    long_ = false;
    start_ = at;
}

void WholeLines::start_long(size_t head_needed, bool original) {
    long_ = true;
    head_limit_ = head_needed;
    head_.clear();
    tail_.clear();
    cut_ = false;
    cut_spacer_ = true;
    original_.clear();
    keep_original_ = original;
}

void WholeLines::add_long(std::string_view bytes, std::string_view original) {
    if (!cut_) {
        const size_t room = head_limit_ - std::min(head_limit_, head_.size());
        head_.append(bytes.substr(0, room));
        if (keep_original_) original_.append(original);
        bytes.remove_prefix(std::min(room, bytes.size()));
        if (bytes.empty()) return;
        cut_ = true;
        keep_original_ = false;
        original_.clear();
    }
    tail_.append(bytes);
    if (tail_.size() > 2 * LINE_TAIL) keep_tail(LINE_TAIL + 1);   // and a CR before the line end
}

void WholeLines::keep_tail(size_t size) {
    if (tail_.size() <= size) return;
    const size_t drop = tail_.size() - size;
    cut_spacer_ = cut_spacer_ && all_spacer(std::string_view(tail_).substr(0, drop));
    tail_.erase(0, drop);
}

// The whole line, its line end taken off; valid until the next line.
ListingLine WholeLines::finish_long() {
    long_ = false;
    std::string& last = cut_ ? tail_ : head_;
    if (!last.empty() && last.back() == '\r') last.pop_back();
    if (!cut_) {
        ListingLine line{head_};
        if (keep_original_) {
            line.original = without_cr(original_);
            line.has_original = true;
        }
        return line;
    }
    keep_tail(LINE_TAIL);
    const size_t cut = head_.size();
    head_ += tail_;
    return ListingLine{head_, cut, cut_spacer_};
}

namespace {

// The block from the text's offset `from` on, which it holds.
ListingBlock block_from(ListingBlock block, uint64_t from) {
    if (block.at >= from) return block;
    const auto skip = static_cast<size_t>(from - block.at);
    if (block.original) {
        const std::string_view original(block.original, static_cast<size_t>(block.original_end - block.original));
        block.original += original_bytes(original, skip);
    }
    block.begin += skip;
    block.at = from;
    return block;
}

std::string_view text_of(const ListingBlock& block) {
    return {block.begin, static_cast<size_t>(block.end - block.begin)};
}

std::optional<std::string_view> original_of(const ListingBlock& block) {
    if (!block.original) return std::nullopt;
    return std::string_view(block.original, static_cast<size_t>(block.original_end - block.original));
}

}   // namespace

MarkedReading::MarkedReading(const std::string& archive, bool originals)
    : file(archive, InputFile::Kind::regular_only), reader(BLOCK, originals) {}

// What one walk reads with: the archive open, its text block by block, the
// scan and the reader of paths.
struct HitWalk::Reading : MarkedReading {
    using MarkedReading::MarkedReading;
    ArchiveScanner scanner{1};
    std::optional<ListingPaths> paths;
};

HitWalk::HitWalk(std::string archive, const ArchiveStamp& scanned, const std::string& word, bool paths,
                 Spelling spelling, WordSpelling word_spelling)
    : archive_(std::move(archive)), scanned_(scanned), word_(word, word_spelling), paths_(paths), spelling_(spelling) {}

std::string HitWalk::hit_text(const ListingPaths& paths, const ListingLine& line, bool has_path) const {
    if (spelling_ == Spelling::cp850) return has_path ? paths.path() : shown_line(line);
    return has_path ? paths.original_path() : shown_original(line);
}

bool MarkedReading::go_to(const std::vector<ListingMark>& marks, uint64_t offset) {
    const auto after = std::upper_bound(marks.begin(), marks.end(), offset,
                                        [](uint64_t at, const ListingMark& mark) { return at < mark.at; });
    const uint64_t back_to = after == marks.begin() ? 0 : (after - 1)->at;
    if (positioned && next_at <= offset && next_at >= back_to) return true;
    positioned = true;
    next_at = back_to;
    if (after != marks.begin()) return reader.resume(file, *(after - 1));
    reader.restart();
    return file.seek(0);
}

bool MarkedReading::visit(const std::vector<ListingMark>& marks, const std::vector<uint64_t>& starts,
                          const ListingPaths& paths, const std::function<void(size_t, const ListingLine&)>& each) {
    size_t next = 0;
    // Reading stops after a line that the next one asked for does not
    // follow, and goes on at that one.
    const auto on_line = [&](const ListingLine& line, uint64_t start, uint64_t after) {
        for (; next < starts.size() && starts[next] <= start; ++next) {
            if (starts[next] == start) each(next, line);
        }
        return next < starts.size() && starts[next] <= after;
    };
    positioned = false;
    uint64_t from = 0;
    while (next < starts.size()) {
        // Far ahead: a later mark is nearer. A line begun in the last block
        // is finished by the next one, read on.
        if (!positioned || starts[next] >= next_at + BLOCK) {
            if (!go_to(marks, starts[next])) return false;
            from = starts[next];
            lines.restart(from);
        }
        const Result<ListingBlock, ListingReadFailed> read = reader.next(file);
        if (!read.ok()) return false;
        if (read.value().begin == read.value().end) {   // a last line without its line end
            lines.finish(next_at, on_line);
            break;
        }
        next_at = read.value().at + static_cast<uint64_t>(read.value().end - read.value().begin);
        while (next < starts.size() && from < next_at) {
            const ListingBlock block = block_from(read.value(), from);
            if (lines.add(text_of(block), original_of(block), block.at, paths, on_line) || next == starts.size()) break;
            from = starts[next];
            lines.restart(from);
        }
        // The line the block ends in is finished by the next block, unless
        // no line asked for begins before the next block.
        if (next < starts.size() && starts[next] >= next_at) {
            from = starts[next];
            lines.restart(from);
        } else {
            from = next_at;
        }
    }
    positioned = false;   // the reader stands past the last line
    return true;
}

void FolderChain::note(const ListingPaths& paths, LineKind kind, uint64_t start) {
    if (!started_ && paths.started()) {
        started_ = true;
        start_line_ = start;
    }
    if (kind == LineKind::root) {
        live_.clear();
        live_nodes_.clear();
    }
    if (kind != LineKind::folder) return;
    const size_t depth = paths.depth();
    live_.resize(depth - 1);
    live_nodes_.resize(depth - 1);
    live_.push_back(start);
    live_nodes_.push_back(-1);
}

int32_t FolderChain::node(std::vector<FolderNode>& nodes) {
    if (started_ && start_node_ < 0) {
        start_node_ = static_cast<int32_t>(nodes.size());
        nodes.push_back(FolderNode{start_line_, -1});
    }
    int32_t above = start_node_;
    for (size_t i = 0; i < live_.size(); ++i) {
        if (live_nodes_[i] < 0) {
            live_nodes_[i] = static_cast<int32_t>(nodes.size());
            nodes.push_back(FolderNode{live_[i], above});
        }
        above = live_nodes_[i];
    }
    return above;
}

WalkPlace HitWalk::place_here(uint64_t line) { return WalkPlace{line, chain_.node(nodes_)}; }

namespace {

// The scan's matched lines: handed on, and their starts kept until the
// reader of paths reaches them.
class Matches : public MatchSink {
public:
    Matches(WalkSink& sink, bool keep) : sink_(sink), keep_(keep) {}
    void matched(std::string_view text, uint64_t line) override {
        sink_.matched(text, line);
        if (keep_) pending.push_back(line);
    }
    std::vector<uint64_t> pending;   // the matched lines of one block, at most
    size_t next = 0;

private:
    WalkSink& sink_;
    bool keep_;
};

}   // namespace

// Reads the folders' lines, from the top one down, into a new reader of
// paths.
bool HitWalk::read_folders(Reading& reading, int32_t last) {
    std::vector<uint64_t> lines;
    for (int32_t node = last; node >= 0; node = nodes_[static_cast<size_t>(node)].above)
        lines.push_back(nodes_[static_cast<size_t>(node)].line);
    std::reverse(lines.begin(), lines.end());
    ListingPaths& paths = *reading.paths;
    return reading.visit(marks_, lines, paths, [&](size_t, const ListingLine& line) { paths.read(line); });
}

// From the start (noting the marks, and the folders of each line) or from
// the line at `from`.
WalkEnd HitWalk::walk(Reading& reading, uint64_t from, WalkSink& sink, const HitPathsProgress& progress) {
    const bool noting = !reading.positioned;
    const bool noting_folders = noting && sink.wants_places();
    if (!noting && !reading.go_to(marks_, from)) return WalkEnd::unreadable;
    if (noting) marks_.clear();
    Matches matches(sink, paths_);
    bool started = false;
    const auto on_line = [&](const ListingLine& line, uint64_t start, uint64_t next) {
        const bool matched = matches.next < matches.pending.size() && matches.pending[matches.next] < next;
        // A line of a flat list that neither matched nor leads the others is passed over.
        if (!matched && !noting_folders && !reading.paths->leads(line)) return true;
        const LineKind kind = reading.paths->read(line);
        if (noting_folders) chain_.note(*reading.paths, kind, start);
        if (!matched) return true;
        HitPath hit;
        hit.has_path = kind == LineKind::root || kind == LineKind::folder || kind == LineKind::file;
        if (sink.wants_text()) hit.text = hit_text(*reading.paths, line, hit.has_path);
        for (; matches.next < matches.pending.size() && matches.pending[matches.next] < next; ++matches.next)
            sink.path(hit, matches.pending[matches.next]);
        return !sink.enough();
    };
    uint64_t at = from;
    for (;;) {
        const Result<ListingBlock, ListingReadFailed> read = reading.reader.next(reading.file);
        if (!read.ok()) return WalkEnd::unreadable;
        ListingBlock block = read.value();
        if (block.begin == block.end) break;
        if (noting && block.at > 0) marks_.push_back(before_);
        at = block.at + static_cast<uint64_t>(block.end - block.begin);
        if (noting) before_ = reading.reader.mark();
        if (at <= from) continue;
        block = block_from(block, from);
        if (!started) {
            started = true;
            shape_ = reading.reader.shape();
            originals_ = reading.reader.spelled();
            reading.scanner.start(shape_);
            if (!reading.paths) reading.paths.emplace(shape_, originals_);
            reading.lines.restart(from);
        }
        reading.scanner.scan_text(word_, block, &matches);
        if (paths_) {
            if (!reading.lines.add(text_of(block), original_of(block), block.at, *reading.paths, on_line))
                return WalkEnd::done;
            matches.pending.erase(matches.pending.begin(), matches.pending.begin() + static_cast<long>(matches.next));
            matches.next = 0;
        }
        if (progress) progress(at, static_cast<uint64_t>(scanned_.size));
        if (sink.enough()) return WalkEnd::done;
    }
    if (started) reading.scanner.finish_text(word_, &matches);
    if (paths_ && started) reading.lines.finish(at, on_line);
    return WalkEnd::done;
}

WalkEnd HitWalk::checked(const std::function<WalkEnd(Reading&)>& walk_with) {
    if (archive_stamp(archive_) != scanned_) return WalkEnd::changed;
    Reading reading(archive_, spelling_ == Spelling::utf8 || word_.spelled);
    const WalkEnd end = reading.file.is_open() ? walk_with(reading) : WalkEnd::unreadable;
    // Replaced while it was being read: what was read belongs to another file.
    if (archive_stamp(archive_) != scanned_) return WalkEnd::changed;
    return end;
}

WalkEnd HitWalk::run(WalkSink& sink, const HitPathsProgress& progress) {
    nodes_.clear();
    chain_ = FolderChain();
    return checked([&](Reading& reading) { return walk(reading, 0, sink, progress); });
}

WalkEnd HitWalk::run_from(const WalkPlace& place, WalkSink& sink) {
    return checked([&](Reading& reading) {
        if (paths_) {
            reading.paths.emplace(shape_, originals_);
            if (!read_folders(reading, place.folders)) return WalkEnd::unreadable;
        }
        if (!reading.go_to(marks_, place.line)) return WalkEnd::unreadable;
        return walk(reading, place.line, sink, {});
    });
}
