#include "engine/hit_lookup.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/scan_text.h"
#include "listings/listing_lines.h"
#include "listings/listing_paths.h"
#include "platform/bytes.h"
#include "text/input_file.h"

namespace {

// A line no longer than this (its CR included) is read whole by the walk,
// wherever its blocks end; a longer one may be cut, so it is left to the walk.
constexpr size_t LINE_MOST = 4096;
// The text is read back from a hit in pieces of this size.
constexpr size_t CHUNK = 64 * 1024;
// The headings before a tree's root are read forward from the start up to here.
constexpr size_t HEAD_MOST = 64 * 1024;
// The file is read in windows of at least this size, which the hits after
// the one that read it mostly fall in.
constexpr size_t WINDOW = 256 * 1024;

std::string_view without_cr(std::string_view line) {
    return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

// The units of a whole tree line after the root that opens a folder (or a
// Linux entry), when they are fewer than `fewer_than` (the indent is read
// no further); none for any other line, which leaves the folders above the
// lines after it as they were.
std::optional<size_t> opening_units(std::string_view text, Units units, size_t fewer_than) {
    const Indent indent = tree_indent(text, units, fewer_than);
    if (indent.units >= fewer_than) return std::nullopt;
    const ConnectorFound connector = connector_at(text, indent.end, units);
    if (connector.kind == Connector::none || all_spacer(text.substr(indent.end))) return std::nullopt;
    if (text.size() <= indent.end + connector.size) return std::nullopt;
    return indent.units;
}

// The last byte before `end` that can end a connector's pair: two '-' or
// two box lines in a row ("+---", "|-- ", "├───", "├── "), or one box line
// in the narrow units; null when there is none after `begin`.
const char* connector_before(const char* begin, const char* end, Units units) {
    if (units == Units::narrow) return last_byte(begin, '\xC4', static_cast<size_t>(end - begin));
    return last_doubled(begin, end, '-', '\xC4');
}

// How a lookup goes on after a step: on to the next hit, or it stops (the
// sink had enough; it cannot be sure of the next hit's path; a read failed).
enum class LookupStep { going_on, enough, unsure, unreadable };

// Bytes of the archive by their offset, as far as they are at hand: from
// `from` up to `to` or to where those at hand end; none when `from` is not
// at hand, which is a step of `lacking`.
class ArchiveBytes {
public:
    virtual ~ArchiveBytes() = default;
    virtual std::optional<std::string_view> bytes(uint64_t from, uint64_t to) = 0;
    virtual LookupStep lacking() const = 0;
};

// Bytes of the archive read from the file a window at a time: always the
// whole range asked for, unless a read fails.
class ArchiveWindow : public ArchiveBytes {
public:
    ArchiveWindow(InputFile& file, uint64_t size) : file_(file), size_(size) {}

    // The bytes [from, to), of the file's `size` bytes; none on a read error.
    std::optional<std::string_view> bytes(uint64_t from, uint64_t to) override {
        if (from < lo_ || to > lo_ + window_.size()) {
            // Read back from a hit, the window ends where the bytes asked for do.
            lo_ = from < lo_ ? std::min(from, to - std::min<uint64_t>(to, WINDOW)) : from;
            window_.resize(static_cast<size_t>(std::min(size_, std::max(to, lo_ + WINDOW)) - lo_));
            if (!fill()) {
                window_.clear();
                return std::nullopt;
            }
        }
        return std::string_view(window_).substr(static_cast<size_t>(from - lo_), static_cast<size_t>(to - from));
    }
    LookupStep lacking() const override { return LookupStep::unreadable; }

private:
    bool fill() {
        if (!file_.seek(static_cast<long long>(lo_))) return false;
        size_t filled = 0;
        while (filled < window_.size()) {
            const long got = file_.read_some(window_.data() + filled, window_.size() - filled);
            if (got <= 0) return false;
            filled += static_cast<size_t>(got);
        }
        return true;
    }

    InputFile& file_;
    uint64_t size_;
    std::string window_;
    uint64_t lo_ = 0;
};

// The bytes a scan reads, as it reads them: its current block, and the
// line that began in the blocks before and ends in it.
class ScannedBytes : public ArchiveBytes {
public:
    void show(std::string_view block, uint64_t at, std::string_view line, uint64_t line_at) {
        block_ = block;
        block_at_ = at;
        line_ = line;
        line_at_ = line_at;
    }
    std::optional<std::string_view> bytes(uint64_t from, uint64_t to) override {
        for (const auto& [text, at] : {std::pair(block_, block_at_), std::pair(line_, line_at_)}) {
            if (from >= at && from - at < text.size())
                return text.substr(static_cast<size_t>(from - at), static_cast<size_t>(to - from));
        }
        return std::nullopt;
    }
    LookupStep lacking() const override { return LookupStep::unsure; }

private:
    std::string_view block_;
    uint64_t block_at_ = 0;
    std::string_view line_;
    uint64_t line_at_ = 0;
};

// The lookups of one archive's hits, handed on in order as they come: each
// from the line read last, or from a place that a lookup before noted.
class Lookup {
public:
    using Step = LookupStep;

    // The archive's bytes as `size` bytes at most; with a chain, the folders
    // above each line read are noted in it.
    Lookup(ArchiveBytes& bytes, uint64_t size, ListingShape shape, HitWalk::Spelling spelling, WalkSink& sink,
           FolderChain* chain = nullptr)
        : bytes_(bytes),
          size_(size),
          sink_(sink),
          spelling_(spelling),
          paths_(shape),
          units_(shape == ListingShape::narrow_tree ? Units::narrow : Units::wide),
          chain_(chain) {}

    // Goes on from a hit that a lookup noted (its folders among `nodes`):
    // their lines are read again, top one first, and the hit is the next
    // one. From the start when the tree had not begun above it.
    Step resume(const std::vector<FolderNode>& nodes, const WalkPlace& place) {
        if (place.folders < 0) return Step::going_on;
        std::vector<uint64_t> lines;
        for (int32_t node = place.folders; node >= 0; node = nodes[static_cast<size_t>(node)].above)
            lines.push_back(nodes[static_cast<size_t>(node)].line);
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            const LineRead folder = line_at(*line);
            if (folder.step != Step::going_on) return folder.step;
            take_line(folder.text, *line);
        }
        anchor_ = place.line;
        return Step::going_on;
    }

    // The hit whose line begins at `line`, after those handed on before.
    Step hit(uint64_t line) {
        if (line < anchor_) return Step::unsure;
        if (!paths_.started()) {
            const Step head = up_to_tree(line, line + 1);
            if (head != Step::going_on || anchor_ > line) return head;
        }
        const Step folders = folders_above(line);
        if (folders != Step::going_on) return folders;
        const LineRead own = line_at(line);
        if (own.step != Step::going_on) return own.step;
        anchor_ = own.next;
        return hand_on(own.text, take_line(own.text, line), line);
    }

    // Brings the folders up to the line that begins at `line`, which holds
    // no hit, as if the lines before it had been read; then that line too,
    // when `read` asks for it (the line that began in the blocks before).
    Step pass_to(uint64_t line, bool read) {
        if (line < anchor_) return Step::unsure;
        if (!paths_.started()) {
            const Step head = up_to_tree(line, line);
            if (head != Step::going_on) return head;
        }
        if (anchor_ < line) {
            const Step folders = folders_above(line);
            if (folders != Step::going_on) return folders;
        }
        if (!read) return Step::going_on;
        const LineRead own = line_at(line);
        if (own.step != Step::going_on) return own.step;
        take_line(own.text, line);
        anchor_ = own.next;
        return Step::going_on;
    }
    size_t handed() const { return handed_; }

private:
    struct LineRead {
        Step step = Step::going_on;
        std::string_view text;   // without its line end
        uint64_t next = 0;       // where the next line begins
    };
    // A folder line met reading back, and where it begins.
    struct Opened {
        std::string text;
        uint64_t line;
    };

    // Reads the line that begins at `line` into the paths.
    LineKind take_line(std::string_view text, uint64_t line) {
        const LineKind kind = paths_.read(ListingLine{text});
        if (chain_) chain_->note(paths_, kind, line);
        return kind;
    }

    // The whole line that begins at `line`; valid until the next read.
    LineRead line_at(uint64_t line) {
        const std::optional<std::string_view> read =
            bytes_.bytes(line, std::min<uint64_t>(size_, line + LINE_MOST + 1));
        if (!read) return LineRead{bytes_.lacking(), {}};
        const size_t end = read->find('\n');
        if (end == std::string_view::npos) return LineRead{Step::unsure, {}};
        return LineRead{Step::going_on, without_cr(read->substr(0, end)), line + end + 1};
    }

    Step hand_on(std::string_view text, LineKind kind, uint64_t line) {
        ++handed_;
        HitPath hit;
        hit.has_path = kind == LineKind::root || kind == LineKind::folder || kind == LineKind::file;
        if (sink_.wants_text()) hit.text = hit_text(ListingLine{text}, hit.has_path);
        sink_.path(hit, line);
        return sink_.enough() ? Step::enough : Step::going_on;
    }

    std::string hit_text(const ListingLine& line, bool has_path) const {
        if (spelling_ == HitWalk::Spelling::cp850) return has_path ? paths_.path() : shown_line(line);
        return has_path ? paths_.original_path() : shown_original(line);
    }

    // The lines before the tree begins (headings, then its root or first
    // entry), read forward as the walk reads them, up to the line at
    // `until`; the hit's among them is handed on.
    Step up_to_tree(uint64_t hit, uint64_t until) {
        const std::optional<std::string_view> read =
            bytes_.bytes(anchor_, std::min<uint64_t>(size_, anchor_ + HEAD_MOST));
        if (!read) return bytes_.lacking();
        const std::string_view text = *read;
        size_t from = 0;
        while (!paths_.started() && anchor_ < until) {
            const size_t end = text.find('\n', from);
            if (end == std::string_view::npos || end - from > LINE_MOST) return Step::unsure;
            const std::string_view line = without_cr(text.substr(from, end - from));
            const uint64_t start = anchor_;
            const LineKind kind = take_line(line, start);
            anchor_ += end + 1 - from;
            from = end + 1;
            if (start == hit) return hand_on(line, kind, start);
        }
        return Step::going_on;
    }

    // The folders above the line at `line`, below the tree's start: read
    // back from it up to the line read last, and taken top one first.
    Step folders_above(uint64_t line) {
        size_t opened = 0;        // of opened_, from the nearest up
        size_t need = SIZE_MAX;   // the units of the next folder up: fewer than this
        uint64_t hi = line;
        while (hi > anchor_ && need > 0) {
            const uint64_t lo = hi - std::min<uint64_t>(CHUNK, hi - anchor_);
            const std::optional<std::string_view> read = bytes_.bytes(lo, hi);
            if (!read) return bytes_.lacking();
            if (read->size() != hi - lo) return Step::unsure;
            const char* data = read->data();
            const char* begin = data;
            if (lo > anchor_) {   // the line cut by the chunk's start is read with the chunk before
                begin = static_cast<const char*>(std::memchr(data, '\n', read->size()));
                if (!begin) return Step::unsure;
                ++begin;
            }
            const char* end = data + read->size();
            while (need > 0) {
                const char* found = connector_before(begin, end, units_);
                if (!found) break;
                const char* before = last_byte(begin, '\n', static_cast<size_t>(found - begin));
                const char* start = before ? before + 1 : begin;
                const auto* stop = static_cast<const char*>(std::memchr(found, '\n', static_cast<size_t>(end - found)));
                if (static_cast<size_t>(stop - start) > LINE_MOST) return Step::unsure;
                const std::string_view text = without_cr(std::string_view(start, static_cast<size_t>(stop - start)));
                const std::optional<size_t> units = opening_units(text, units_, need);
                if (units) {
                    // A folder that skips a level above its child makes the child a file.
                    if (need != SIZE_MAX && *units + 1 != need) return Step::unsure;
                    if (opened == opened_.size()) opened_.emplace_back();
                    opened_[opened].text.assign(text);
                    opened_[opened++].line = lo + static_cast<uint64_t>(start - data);
                    need = *units;
                }
                end = start;
            }
            hi = lo + static_cast<uint64_t>(begin - data);
        }
        // The top folder found opens below the line read last, which must be deep enough.
        if (need != SIZE_MAX && need > paths_.depth()) return Step::unsure;
        for (size_t folder = opened; folder-- > 0;) take_line(opened_[folder].text, opened_[folder].line);
        anchor_ = line;
        return Step::going_on;
    }

    ArchiveBytes& bytes_;
    uint64_t size_;
    WalkSink& sink_;
    HitWalk::Spelling spelling_;
    ListingPaths paths_;
    Units units_;
    FolderChain* chain_;
    size_t handed_ = 0;
    uint64_t anchor_ = 0;          // where the line after the one read last begins
    std::vector<Opened> opened_;   // the folders met reading back, kept for their memory
};

// A lookup's end as told to its caller.
LookedUp looked_up_as(LookupStep step, size_t handed) {
    LookedUp looked;
    looked.end = step == LookupStep::unreadable ? WalkEnd::unreadable : WalkEnd::done;
    looked.finished = step != LookupStep::unsure;
    looked.handed = handed;
    return looked;
}

// The matched lines of a scan of the archive's own, looked up as the scan
// finds them, until a lookup stops.
class LookingUp : public MatchSink {
public:
    explicit LookingUp(Lookup& lookup) : lookup_(lookup) {}
    void matched(std::string_view, uint64_t line) override {
        if (step == Lookup::Step::going_on) step = lookup_.hit(line);
    }
    Lookup::Step step = Lookup::Step::going_on;

private:
    Lookup& lookup_;
};

// Every hit of the scan, from the lines it placed or else from a scan of
// its own; the archive open and as it was scanned.
LookedUp look_up_in(InputFile& file, const std::string& archive, const ArchiveScan& scan, const std::string& word,
                    WalkSink& sink) {
    ArchiveWindow window(file, scan.text_size);
    Lookup lookup(window, scan.text_size, scan.shape, HitWalk::Spelling::utf8, sink);
    Lookup::Step step = Lookup::Step::going_on;
    if (scan.hit_lines.size() == static_cast<size_t>(scan.count)) {
        for (size_t i = 0; i < scan.hit_lines.size() && step == Lookup::Step::going_on; ++i)
            step = lookup.hit(scan.hit_lines[i]);
    } else {
        ArchiveFile again(archive);
        LookingUp looking(lookup);
        ArchiveScanner scanner;
        const ArchiveScan rescan =
            again.is_open() ? scanner.scan(again, SearchWord(word), nullptr, &looking) : ArchiveScan{};
        step =
            rescan.opened && rescan.read_whole && rescan.stamp == scan.stamp ? looking.step : Lookup::Step::unreadable;
    }
    return looked_up_as(step, lookup.handed());
}

}   // namespace

// The lookups of a scan's hits block by block: the hits that ended in a
// block are looked up in it (the line that began in the blocks before is
// carried into it), then the folders are brought up to the block's last
// line end, so that the next block's hits read back no further than their
// own block.
class LookupsInScan::Blocks {
public:
    explicit Blocks(WalkSink& sink) : sink_(sink) {}

    void matched(uint64_t line) {
        if (step_ == LookupStep::going_on) pending_.push_back(line);
    }
    void scanned(const ListingBlock& block, ListingShape shape, ListingEncoding encoding) {
        if (step_ == LookupStep::going_on) step_ = look_up(block, shape, encoding);
        pending_.clear();
    }
    std::optional<LookedUp> finish(const ArchiveScan& scan) {
        if (!hits_can_be_looked_up(scan)) return std::nullopt;
        const size_t handed = lookup_ ? lookup_->handed() : 0;
        // A hit on a last line without its line end is left to the walk.
        if (step_ == LookupStep::going_on && handed != static_cast<size_t>(scan.count)) step_ = LookupStep::unsure;
        return looked_up_as(step_, handed);
    }

private:
    LookupStep look_up(const ListingBlock& block, ListingShape shape, ListingEncoding encoding) {
        if (encoding != ListingEncoding::cp850 || shape == ListingShape::flat) return LookupStep::unsure;
        if (!lookup_) lookup_.emplace(bytes_, UINT64_MAX, shape, HitWalk::Spelling::utf8, sink_);
        const std::string_view text(block.begin, static_cast<size_t>(block.end - block.begin));
        const size_t first_end = text.find('\n');
        if (first_end == std::string_view::npos) {   // the middle of a line
            if (carried_.empty()) carried_at_ = block.at;
            carried_.append(text);
            return carried_.size() > LINE_MOST || !pending_.empty() ? LookupStep::unsure : LookupStep::going_on;
        }
        size_t hit = 0;
        if (!carried_.empty()) {
            carried_.append(text.substr(0, first_end + 1));
            if (carried_.size() > LINE_MOST + 1) return LookupStep::unsure;
        }
        bytes_.show(text, block.at, carried_, carried_at_);
        if (!carried_.empty()) {
            const bool is_hit = !pending_.empty() && pending_.front() == carried_at_;
            const LookupStep step = is_hit ? lookup_->hit(carried_at_) : lookup_->pass_to(carried_at_, true);
            if (step != LookupStep::going_on) return step;
            hit = is_hit ? 1 : 0;
        }
        for (; hit < pending_.size(); ++hit) {
            const LookupStep step = lookup_->hit(pending_[hit]);
            if (step != LookupStep::going_on) return step;
        }
        const size_t last_end = text.rfind('\n');
        const LookupStep step = lookup_->pass_to(block.at + last_end + 1, false);
        carried_.assign(text.substr(last_end + 1));
        carried_at_ = block.at + last_end + 1;
        return step != LookupStep::going_on || carried_.size() <= LINE_MOST ? step : LookupStep::unsure;
    }

    WalkSink& sink_;
    ScannedBytes bytes_;
    std::optional<Lookup> lookup_;   // made with the first block, which tells the shape
    LookupStep step_ = LookupStep::going_on;
    std::vector<uint64_t> pending_;   // the hits of the block being scanned
    std::string carried_;             // the line that runs on into the next block
    uint64_t carried_at_ = 0;
};

LookupsInScan::LookupsInScan(WalkSink& sink) : blocks_(std::make_unique<Blocks>(sink)) {}
LookupsInScan::~LookupsInScan() = default;

void LookupsInScan::matched(std::string_view, uint64_t line) { blocks_->matched(line); }

void LookupsInScan::scanned(const ListingBlock& block, ListingShape shape, ListingEncoding encoding) {
    blocks_->scanned(block, shape, encoding);
}

std::optional<LookedUp> LookupsInScan::finish(const ArchiveScan& scan) { return blocks_->finish(scan); }

namespace {

// Looks up with the archive open, when it is still the one scanned and
// stays so while it is read.
template <class Look>
LookedUp checked(const std::string& archive, const ArchiveStamp& scanned, const Look& look) {
    LookedUp looked;
    looked.finished = true;
    if (archive_stamp(archive) != scanned) {
        looked.end = WalkEnd::changed;
        return looked;
    }
    InputFile file(archive, InputFile::Kind::regular_only);
    if (!file.is_open()) {
        looked.end = WalkEnd::unreadable;
        return looked;
    }
    looked = look(file);
    // Replaced while it was being read: what was read belongs to another file.
    if (archive_stamp(archive) != scanned) {
        looked.end = WalkEnd::changed;
        looked.finished = true;
    }
    return looked;
}

}   // namespace

bool hits_can_be_looked_up(const ArchiveScan& scan) {
    return scan.opened && scan.read_whole && scan.encoding == ListingEncoding::cp850 &&
           scan.shape != ListingShape::flat && scan.count > 0 &&
           scan.text_size == static_cast<uint64_t>(scan.stamp.size);
}

LookedUp look_up_hits(const std::string& archive, const ArchiveScan& scan, const std::string& word, WalkSink& sink) {
    return checked(archive, scan.stamp, [&](InputFile& file) { return look_up_in(file, archive, scan, word, sink); });
}

HitLookups::HitLookups(std::string archive, const ArchiveStamp& scanned, ListingShape shape,
                       std::vector<uint64_t> hit_lines)
    : archive_(std::move(archive)), scanned_(scanned), shape_(shape), hit_lines_(std::move(hit_lines)) {}

LookedUp HitLookups::run(WalkSink& sink) {
    nodes_.clear();
    chain_ = FolderChain();
    if (hit_lines_.empty()) return LookedUp{WalkEnd::done, true, 0};
    return pass(WalkPlace{hit_lines_.front(), -1}, sink, &chain_);
}

LookedUp HitLookups::run_from(const WalkPlace& place, WalkSink& sink) { return pass(place, sink, nullptr); }

WalkPlace HitLookups::place_here(uint64_t line) { return WalkPlace{line, chain_.node(nodes_)}; }

LookedUp HitLookups::pass(const WalkPlace& place, WalkSink& sink, FolderChain* chain) {
    return checked(archive_, scanned_, [&](InputFile& file) {
        const auto size = static_cast<uint64_t>(scanned_.size);
        ArchiveWindow window(file, size);
        Lookup lookup(window, size, shape_, HitWalk::Spelling::cp850, sink, chain);
        Lookup::Step step = lookup.resume(nodes_, place);
        for (auto line = std::lower_bound(hit_lines_.begin(), hit_lines_.end(), place.line);
             line != hit_lines_.end() && step == Lookup::Step::going_on; ++line)
            step = lookup.hit(*line);
        return looked_up_as(step, lookup.handed());
    });
}
