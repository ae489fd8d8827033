#include "cli/command_search.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "cli/catalogue.h"
#include "cli/output_filter.h"
#include "engine/hit_lookup.h"
#include "engine/hit_walk.h"
#include "engine/search_run.h"
#include "platform/files.h"
#include "text/cp850.h"
#include "text/utf8.h"

namespace {

// A medium's matched lines that the scan places, at most: the paths of
// their hits are looked up from them, with no scan of the archive again.
constexpr size_t PLACED_HITS = 4096;
// The text of a medium's records that the thread which scans it prepares:
// this much always, and more while the records held by all the media
// scanned ahead stay within RECORDS_HELD. The search's own thread finds the
// rest, passing over the hits printed. When the paths cannot be looked up
// during the scan, a medium of more hits than their records mostly fill
// FOLLOWED_MOST with is left to the search's own thread whole, which finds
// each hit's path once.
constexpr size_t FOLLOWED_MOST = 1 << 18;
constexpr size_t RECORDS_HELD = 16 << 20;
constexpr int FOLLOWED_HITS = 2048;
// The records are held in pieces of this size, used again once written, so
// that they take the memory that is counted and no more.
constexpr size_t PIECE = 1 << 16;

// The pieces of records held by the media scanned ahead: each medium's own
// share, and the part beyond it, which both threads take from RECORDS_HELD
// and the search's thread gives back, with the pieces, once it has written
// them. A piece's memory is counted as it is (one longer than PIECE holds a
// longer record), and it never grows while it is held.
class HeldRecords {
public:
    // An empty piece with room for `room` bytes, for a medium whose pieces
    // take `held` bytes; none when they would go past its own share and
    // what is left of RECORDS_HELD.
    std::optional<std::string> piece(size_t held, size_t room) {
        std::lock_guard lock(mutex_);
        std::string piece;
        if (room <= PIECE && !spare_.empty()) {
            piece = std::move(spare_.back());
            spare_.pop_back();
        } else {
            piece.reserve(std::max(room, PIECE));
        }
        const size_t more = beyond_own(held + piece.capacity()) - beyond_own(held);
        if (beyond_ + more > RECORDS_HELD) {
            keep(std::move(piece));
            return std::nullopt;
        }
        beyond_ += more;
        return piece;
    }
    // A medium's pieces, once written or given up.
    void give_back(std::vector<std::string> pieces) {
        std::lock_guard lock(mutex_);
        size_t held = 0;
        for (const std::string& piece : pieces) held += piece.capacity();
        beyond_ -= beyond_own(held);
        for (std::string& piece : pieces) keep(std::move(piece));
    }

private:
    static size_t beyond_own(size_t held) { return held > FOLLOWED_MOST ? held - FOLLOWED_MOST : 0; }
    // Kept to be used again, unless it was made longer for a longer record.
    void keep(std::string piece) {
        if (piece.capacity() != PIECE) return;
        piece.clear();
        spare_.push_back(std::move(piece));
    }

    std::mutex mutex_;
    size_t beyond_ = 0;                // the memory of the pieces beyond the media's own shares
    std::vector<std::string> spare_;   // written and empty, to be used again
};

// Where a medium's records go: to the output, or into a text prepared for it.
class Records {
public:
    virtual ~Records() = default;
    // False when the record is not taken, and no more are.
    virtual bool line(const std::string& medium, const std::string& what) = 0;
};

class OutputRecords : public Records {
public:
    explicit OutputRecords(RecordOutput& output) : output_(output) {}
    bool line(const std::string& medium, const std::string& what) override { return output_.line(medium, what); }

private:
    RecordOutput& output_;
};

// Records made into a text in pieces, each record whole in one of them; the
// pieces beyond the medium's own share are taken from what the media ahead
// may hold. The search's thread gives them back once it has written them.
class TextRecords : public Records {
public:
    TextRecords(const RecordFormat& format, HeldRecords& held) : format_(format), held_(held) {}
    ~TextRecords() override { clear(); }
    TextRecords(const TextRecords&) = delete;
    TextRecords& operator=(const TextRecords&) = delete;

    bool line(const std::string& medium, const std::string& what) override {
        if (!open_) return false;
        // A record takes no more than its texts and its two separators.
        const size_t most = medium.size() + what.size() + 2;
        if (text_.empty() || text_.back().size() + most > text_.back().capacity()) {
            std::optional<std::string> piece = held_.piece(memory_, most);
            open_ = piece.has_value();
            if (!open_) return false;
            memory_ += piece->capacity();
            text_.push_back(std::move(*piece));
        }
        format_.add_line(text_.back(), medium, what);
        return true;
    }
    bool open() const { return open_; }
    void clear() { held_.give_back(taken()); }
    std::vector<std::string> taken() {
        memory_ = 0;
        return std::exchange(text_, {});
    }

private:
    const RecordFormat& format_;
    HeldRecords& held_;
    std::vector<std::string> text_;
    size_t memory_ = 0;   // the pieces' capacity
    bool open_ = true;
};

// Each hit's path as soon as it is found, or its line where it has none, in
// UTF-8 as the listing spells it, past those printed already; a pass over
// the archive's hits stops after the last one the search counted, or when
// the records are closed.
class PathPrinter : public WalkSink {
public:
    PathPrinter(std::string medium, Records& records, uint64_t hits, uint64_t printed = 0)
        : medium_(std::move(medium)), records_(records), hits_(hits), printed_(printed) {}
    void path(const HitPath& hit, uint64_t) override {
        if (++met_ <= printed_ || !open_) return;
        open_ = records_.line(medium_, hit.text);
        if (open_) printed_ = met_;
    }
    // The text of the hits printed before is not made again.
    bool wants_text() const override { return met_ >= printed_; }
    bool enough() const override { return !open_ || met_ >= hits_; }
    // A new pass from the first hit, past those printed by the passes before.
    void again() { met_ = 0; }
    uint64_t printed() const { return printed_; }

private:
    std::string medium_;
    Records& records_;
    uint64_t hits_;
    uint64_t printed_;
    uint64_t met_ = 0;
    bool open_ = true;
};

// Looked up from the hits' lines where the listing and the keyword allow it
// (a code page 850 tree, a code page 850 keyword), else (or from where a
// lookup stopped) walked to from the start.
WalkEnd find_paths(const std::string& archive, const ArchiveScan& scan, const SearchKeyword& keyword,
                   PathPrinter& printer) {
    if (keyword.spelling == WordSpelling::cp850 && hits_can_be_looked_up(scan)) {
        const LookedUp looked = look_up_hits(archive, scan, keyword.text, printer);
        if (looked.finished) return looked.end;
        printer.again();
    }
    HitWalk walk(archive, scan.stamp, keyword.text, true, HitWalk::Spelling::utf8, keyword.spelling);
    return walk.run(printer);
}

// The paths of an archive's hits after the first `printed`.
bool print_paths(const std::string& archive, const ArchiveScan& scan, const SearchKeyword& keyword,
                 RecordOutput& output, FILE* err, uint64_t printed) {
    OutputRecords records(output);
    PathPrinter printer(medium_name(archive), records, static_cast<uint64_t>(scan.count), printed);
    const WalkEnd end = find_paths(archive, scan, keyword, printer);
    if (end != WalkEnd::done) {
        write_text(err,
                   "ombrev: " + shown_safely(archive) + ": " +
                       (end == WalkEnd::changed ? "the archive changed during the search" : "cannot read the archive") +
                       "\n");
        return false;
    }
    return true;
}

// The records of an archive's first hits, prepared on the thread that
// scans it: looked up as the scan reads the archive, or else (or from where
// those lookups stopped) once it is scanned, for a medium of few hits.
// Whatever goes wrong is left to the search's own thread, which goes on
// from there and tells it.
class PathsAlong : public FollowingScan {
public:
    PathsAlong(const std::string& archive, const SearchKeyword& keyword, const RecordFormat& format, HeldRecords& held)
        : archive_(archive),
          keyword_(keyword),
          records_(format, held),
          printer_(medium_name(archive), records_, UINT64_MAX),
          lookups_(printer_) {}
    void matched(std::string_view text, uint64_t line) override { lookups_.matched(text, line); }
    void scanned(const ListingBlock& block, ListingShape shape, ListingEncoding encoding) override {
        lookups_.scanned(block, shape, encoding);
    }

    FollowedUp follow(const ArchiveScan& scan) override {
        if (!scan.opened || !scan.read_whole || scan.count == 0) return {};
        const auto hits = static_cast<uint64_t>(scan.count);
        const std::optional<LookedUp> looked =
            keyword_.spelling == WordSpelling::cp850 ? lookups_.finish(scan) : std::nullopt;
        if (!looked) records_.clear();
        bool done = looked && looked->finished;
        uint64_t printed = looked ? printer_.printed() : 0;
        if (!done && records_.open() && scan.count <= FOLLOWED_HITS) {
            PathPrinter rest(medium_name(archive_), records_, hits, printed);
            done = find_paths(archive_, scan, keyword_, rest) == WalkEnd::done;
            printed = rest.printed();
        }
        return FollowedUp{records_.taken(), static_cast<size_t>(printed), done && printed >= hits};
    }

private:
    std::string archive_;
    const SearchKeyword& keyword_;
    TextRecords records_;
    PathPrinter printer_;
    LookupsInScan lookups_;
};

class PathsAhead : public ScanFollowUp {
public:
    PathsAhead(SearchKeyword keyword, const RecordFormat& format) : keyword_(std::move(keyword)), format_(format) {}
    std::unique_ptr<FollowingScan> start(const std::string& archive) const override {
        return std::make_unique<PathsAlong>(archive, keyword_, format_, held_);
    }
    // Once a medium's records are written.
    void written(std::vector<std::string> text) const { held_.give_back(std::move(text)); }

private:
    SearchKeyword keyword_;
    RecordFormat format_;
    mutable HeldRecords held_;
};

}   // namespace

namespace {

using Keyword = Result<SearchKeyword, std::string>;
constexpr const char* CONTROL_OR_BACKSLASH = "the keyword cannot hold a backslash or a control character";

bool is_control(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// A keyword that code page 850 cannot write, in UTF-8, its first
// KEYWORD_MAX characters.
Keyword spelled_keyword(const std::string& argument) {
    size_t at = 0;
    for (size_t chars = 0; at < argument.size() && chars < KEYWORD_MAX; ++chars) {
        const Utf8Char c = decode_utf8(std::string_view(argument).substr(at));
        if (!c.valid) return Keyword::failed("the keyword holds bytes that are not UTF-8");
        if (is_control(c.code) || c.code == '\\') return Keyword::failed(CONTROL_OR_BACKSLASH);
        at += c.length;
    }
    return SearchKeyword{argument.substr(0, at), WordSpelling::utf8};
}

}   // namespace

Keyword keyword_from_argument(const std::string& argument) {
    std::string keyword = typed_to_cp850(argument);
    if (keyword != utf8_to_cp850(argument)) return spelled_keyword(argument);
    for (const char c : keyword) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '\\') return Keyword::failed(CONTROL_OR_BACKSLASH);
    }
    if (keyword.size() > KEYWORD_MAX) keyword.resize(KEYWORD_MAX);
    if (keyword.empty()) return Keyword::failed("the keyword is empty");
    return SearchKeyword{keyword};
}

int command_search(const std::string& word, SearchOutput how, FILE* out, FILE* err) {
    const Keyword keyword = keyword_from_argument(word);
    if (!keyword.ok()) {
        std::fprintf(err, "ombrev: %s\n", keyword.why().c_str());
        return 2;
    }
    ScanSink quiet;
    const bool placed = !how.count && keyword.value().spelling == WordSpelling::cp850;
    RecordOutput output(out, err, how.null_ended);
    const PathsAhead ahead(keyword.value(), output.format());
    SearchRun run(catalogue_archives(), keyword.value().text, quiet, keyword.value().spelling, placed ? PLACED_HITS : 0,
                  how.count ? nullptr : &ahead);
    bool found = false;
    bool trouble = false;
    while (std::optional<ArchiveFound> archive = run.find_in()) {
        const std::string& name = archive->archive.on_disk;
        const ArchiveScan& scan = archive->scan;
        if (!scan.opened) {
            write_text(err, "ombrev: " + shown_safely(name) + ": cannot open the archive\n");
            trouble = true;
            continue;
        }
        if (!scan.read_whole) {   // what was found is only part of it
            write_text(err, "ombrev: " + shown_safely(name) + ": the archive changed during the search\n");
            trouble = true;
            continue;
        }
        if (scan.count == 0) continue;
        found = true;
        if (how.count) {
            output.line(medium_name(name), std::to_string(scan.count));
        } else {
            FollowedUp& followed = archive->followed;
            for (const std::string& piece : followed.text) {
                if (!output.records(piece)) return 2;
            }
            ahead.written(std::move(followed.text));
            if (!followed.whole && !print_paths(name, scan, keyword.value(), output, err, followed.hits))
                trouble = true;
        }
        if (!output.finish()) return 2;
    }
    if (!output.finish() || trouble) return 2;
    return found ? 0 : 1;
}
