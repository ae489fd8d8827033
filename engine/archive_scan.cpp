#include "engine/archive_scan.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/bytes.h"

namespace {

// Records every line of [begin, end), which ends just behind a line feed,
// whose text (behind its shape's prefix) holds the word. Only the lines in which the
// word appears at all are looked at.
// `begin` lies at the archive's offset `at`.
int scan_lines(const FoldedWord& word, const LineText& shape, const char* begin, const char* end, uint64_t at,
               MatchSink* matched) {
    int count = 0;
    const char* line = begin;   // the start of the line that p lies in
    const char* p = begin;
    while (const char* hit = find_folded(p, end, word)) {
        if (const auto* before = last_byte(p, '\n', static_cast<size_t>(hit - p))) {
            line = before + 1;
        }
        const auto* line_end = static_cast<const char*>(std::memchr(hit, '\n', static_cast<size_t>(end - hit)));
        const char* text_end = line_end > line && line_end[-1] == '\r' ? line_end - 1 : line_end;
        const char* text = shape.start(line, text_end);
        if (hit < text) {   // inside the prefix: the word may still stand in the text
            p = text;
            continue;
        }
        if (hit + word.text.size() > text_end) {   // a word holding CR or LF, across the line end
            p = hit + 1;
            continue;
        }
        ++count;
        if (matched) {
            matched->matched(std::string_view(text, std::min(static_cast<size_t>(text_end - text), SHOWN_LINE)),
                             at + static_cast<uint64_t>(line - begin));
        }
        p = line = line_end + 1;
    }
    return count;
}

}   // namespace

void lower_in_place(std::string& text) {
    for (char& c : text) c = static_cast<char>(fold_byte(static_cast<unsigned char>(c)));
}

SearchWord::SearchWord(const std::string& word) : lower(word) {
    lower_in_place(lower);
    searchable = !lower.empty() && lower.find('\n') == std::string::npos;
    if (searchable) folded = fold_word(lower);
}

void CarriedLine::add(const char* begin, const char* end, uint64_t offset, const SearchWord& word) {
    if (begin == end) return;
    if (!started_) start_ = offset;
    started_ = true;
    take_held_cr(word);
    if (end[-1] == '\r') {   // the line end's CR, if the next block starts with its LF
        held_cr_ = true;
        --end;
    }
    take(begin, end, word);
}

int CarriedLine::finish(const char* begin, const char* end, const SearchWord& word, MatchSink* matched) {
    if (begin < end && end[-1] == '\r') {
        --end;
    } else if (begin == end) {
        held_cr_ = false;   // the CR held back was the line end's
    }
    take_held_cr(word);
    take(begin, end, word);
    const int found = matched_ ? 1 : 0;
    if (matched_ && matched) matched->matched(shown_, start_);
    clear();
    return found;
}

void CarriedLine::clear() {
    started_ = false;
    in_prefix_ = true;
    matched_ = false;
    held_cr_ = false;
    shown_.clear();
    tail_.clear();
}

void CarriedLine::take_held_cr(const SearchWord& word) {
    if (!held_cr_) return;
    held_cr_ = false;
    static const char cr = '\r';
    take(&cr, &cr + 1, word);
}

void CarriedLine::take(const char* begin, const char* end, const SearchWord& word) {
    if (in_prefix_) {
        while (begin < end && shape_.is_prefix(static_cast<unsigned char>(*begin))) ++begin;
        if (begin == end) return;
        in_prefix_ = false;
    }
    if (shape_.has_separators()) begin = after_separator(begin, end);
    const auto size = static_cast<size_t>(end - begin);
    shown_.append(begin, std::min(size, SHOWN_LINE - shown_.size()));
    if (matched_ || !word.searchable) return;
    matched_ = holds_word(begin, end, word.folded);
    const size_t keep = word.folded.text.size() - 1;
    if (size >= keep) {
        tail_.assign(end - keep, end);
    } else {
        tail_.append(begin, end);
        if (tail_.size() > keep) tail_.erase(0, tail_.size() - keep);
    }
}

// A flat list's text is the line's last name: a separator starts it anew.
const char* CarriedLine::after_separator(const char* begin, const char* end) {
    for (const char* p = end; p > begin; --p) {
        if (shape_.is_separator(static_cast<unsigned char>(p[-1]))) {
            matched_ = false;
            shown_.clear();
            tail_.clear();
            return p;
        }
    }
    return begin;
}

// The word in [begin, end), or across the end of the text before it.
bool CarriedLine::holds_word(const char* begin, const char* end, const FoldedWord& word) const {
    if (!tail_.empty()) {
        std::string across = tail_;
        across.append(begin, std::min(static_cast<size_t>(end - begin), word.text.size() - 1));
        if (find_folded(across.data(), across.data() + across.size(), word)) return true;
    }
    return find_folded(begin, end, word) != nullptr;
}

ArchiveScanner::ArchiveScanner(size_t block) : listing_(block) {}

// A block [begin, end) holding a line feed, first_lf, at the archive's
// offset `at`: ends the carried line, scans the complete lines and carries
// the unfinished one on. Returns the matched lines.
int ArchiveScanner::scan_block(const SearchWord& word, const char* begin, const char* first_lf, const char* end,
                               uint64_t at, MatchSink* matched) {
    int count = 0;
    const char* const block = begin;
    if (line_.started()) {
        count += line_.finish(begin, first_lf, word, matched);
        begin = first_lf + 1;
    }
    const auto* last_lf = last_byte(begin, '\n', static_cast<size_t>(end - begin));
    const uint64_t begin_at = at + static_cast<uint64_t>(begin - block);
    if (last_lf && word.searchable) count += scan_lines(word.folded, shape_, begin, last_lf + 1, begin_at, matched);
    const char* rest = last_lf ? last_lf + 1 : begin;
    line_.add(rest, end, begin_at + static_cast<uint64_t>(rest - begin), word);
    return count;
}

void ArchiveScanner::start(ListingShape shape) {
    line_.clear();
    shape_ = LineText(shape);
    line_.use(shape_);
}

int ArchiveScanner::scan_text(const SearchWord& word, const ListingBlock& block, MatchSink* matched) {
    const auto* first_lf =
        static_cast<const char*>(std::memchr(block.begin, '\n', static_cast<size_t>(block.end - block.begin)));
    if (!first_lf) {
        line_.add(block.begin, block.end, block.at, word);   // the middle of a long line
        return 0;
    }
    return scan_block(word, block.begin, first_lf, block.end, block.at, matched);
}

// A line that runs over a block's end is carried, piece by piece, to the
// block where it ends; everything else is scanned where it lies.
ArchiveScan ArchiveScanner::scan(ArchiveFile& file, const SearchWord& word, ScanSink* sink, MatchSink* matched) {
    ArchiveScan result;
    result.opened = true;
    result.reported = sink != nullptr;
    result.stamp = file.stamp();
    listing_.restart();
    for (;;) {
        const Result<ListingBlock, ListingReadFailed> read = listing_.next(file);
        if (!read.ok() || read.value().begin == read.value().end) {
            // The end, or a read error: an unfinished last line is not examined.
            result.read_whole = read.ok() && listing_.bytes_read() == static_cast<uint64_t>(file.size_at_open());
            if (read.ok()) result.text_size = read.value().at;
            break;
        }
        const ListingBlock& block = read.value();
        if (block.at == 0) start(listing_.shape());
        if (std::memchr(block.begin, '\n', static_cast<size_t>(block.end - block.begin))) result.compared = true;
        result.count += scan_text(word, block, matched);
        if (sink) sink->progress();
    }
    line_.clear();
    result.encoding = listing_.encoding();
    result.shape = listing_.shape();
    return result;
}

namespace {

// Where the matched lines begin, up to a number of them.
class LinePlaces : public MatchSink {
public:
    explicit LinePlaces(size_t most) : most_(most) {}
    void matched(std::string_view, uint64_t line) override {
        if (lines.size() <= most_) lines.push_back(line);
    }
    std::vector<uint64_t> lines;   // one more than the most when there were more

private:
    size_t most_;
};

}   // namespace

ArchiveScan ArchiveScanner::scan_placing(ArchiveFile& file, const SearchWord& word, ScanSink* sink, size_t most) {
    LinePlaces places(most);
    ArchiveScan result = scan(file, word, sink, most > 0 ? &places : nullptr);
    if (places.lines.size() <= most) result.hit_lines = std::move(places.lines);
    return result;
}
