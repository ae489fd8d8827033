#include "engine/archive_scan.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "listings/listing_decoder.h"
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
        const char* line_text_end = line_end > line && line_end[-1] == '\r' ? line_end - 1 : line_end;
        const TextSpan text = shape.text(line, line_text_end);
        if (hit < text.begin) {   // inside the prefix: the word may still stand in the text
            p = text.begin;
            continue;
        }
        if (hit + word.text.size() > text.end) {
            // Behind the text (a link's target), or across the line end
            // (a word holding CR or LF).
            if (hit < text.end) {
                p = hit + 1;
            } else {
                p = line = line_end + 1;
            }
            continue;
        }
        ++count;
        if (matched) {
            matched->matched(
                std::string_view(text.begin, std::min(static_cast<size_t>(text.end - text.begin), SHOWN_LINE)),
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

SearchWord::SearchWord(const std::string& word, WordSpelling spelling)
    : lower(word), spelled(spelling == WordSpelling::utf8) {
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
    if (!after_link_) {
        const std::string held = std::exchange(link_held_, {});
        emit(held.data(), held.data() + held.size(), word);
    }
    const bool found = matched_ && !(shape_.has_headers() && is_header());
    if (found && matched) matched->matched(shown_, start_);
    clear();
    return found ? 1 : 0;
}

void CarriedLine::clear() {
    started_ = false;
    in_prefix_ = true;
    matched_ = false;
    held_cr_ = false;
    after_link_ = false;
    link_held_.clear();
    first_.clear();
    size_ = 0;
    shown_.clear();
    tail_.clear();
}

void CarriedLine::take_held_cr(const SearchWord& word) {
    if (!held_cr_) return;
    held_cr_ = false;
    static const char cr = '\r';
    take(&cr, &cr + 1, word);
}

// The line's bytes in order, its line end left out.
void CarriedLine::take(const char* begin, const char* end, const SearchWord& word) {
    if (shape_.has_headers() && begin < end) {
        first_.append(begin, std::min(static_cast<size_t>(end - begin), 2 - std::min<size_t>(first_.size(), 2)));
        size_ += static_cast<uint64_t>(end - begin);
        last_ = end[-1];
    }
    if (in_prefix_) {
        while (begin < end && shape_.is_prefix(static_cast<unsigned char>(*begin))) ++begin;
        if (begin == end) return;
        in_prefix_ = false;
    }
    if (shape_.cuts_links()) {
        take_linked(std::string_view(begin, static_cast<size_t>(end - begin)), word);
    } else {
        emit(begin, end, word);
    }
}

// A Linux tree's entry ends at " -> ": the last bytes of a piece that may
// begin one wait for the next piece.
void CarriedLine::take_linked(std::string_view piece, const SearchWord& word) {
    if (after_link_) return;
    if (!link_held_.empty()) {
        std::string joined = std::exchange(link_held_, {});
        const size_t held = joined.size();
        joined.append(piece.substr(0, LINK_ARROW.size() - 1));
        if (piece.size() < LINK_ARROW.size()) {
            take_unheld(joined, word);
            return;
        }
        // Every arrow that begins in the held bytes ends in `joined`.
        const size_t arrow = joined.find(LINK_ARROW);
        if (arrow != std::string::npos) {
            emit(joined.data(), joined.data() + arrow, word);
            after_link_ = true;
            return;
        }
        emit(joined.data(), joined.data() + held, word);
    }
    take_unheld(piece, word);
}

void CarriedLine::take_unheld(std::string_view piece, const SearchWord& word) {
    const size_t arrow = piece.find(LINK_ARROW);
    if (arrow != std::string_view::npos) {
        emit(piece.data(), piece.data() + arrow, word);
        after_link_ = true;
        return;
    }
    size_t held = std::min(piece.size(), LINK_ARROW.size() - 1);
    while (held > 0 && piece.substr(piece.size() - held) != LINK_ARROW.substr(0, held)) --held;
    emit(piece.data(), piece.data() + piece.size() - held, word);
    link_held_.assign(piece.substr(piece.size() - held));
}

// "./folder:" or ".:", from the line's first bytes, its last and its size.
bool CarriedLine::is_header() const {
    return size_ == 2 ? first_ == ".:" : size_ >= 3 && first_ == "./" && last_ == ':';
}

void CarriedLine::emit(const char* begin, const char* end, const SearchWord& word) {
    if (begin == end) return;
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

int ArchiveScanner::finish_text(const SearchWord& word, MatchSink* matched) {
    if (word.spelled) {
        const bool found =
            spelled_carried_ && spelled_match(word, spelled_text_, spelled_original_, spelled_start_, matched);
        spelled_text_.clear();
        spelled_original_.clear();
        spelled_carried_ = false;
        return found ? 1 : 0;
    }
    if (!line_.started()) return 0;
    static const char none = 0;
    return line_.finish(&none, &none, word, matched);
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
    spelled_text_.clear();
    spelled_original_.clear();
    spelled_carried_ = false;
    shape_ = LineText(shape);
    line_.use(shape_);
}

int ArchiveScanner::scan_text(const SearchWord& word, const ListingBlock& block, MatchSink* matched) {
    if (word.spelled) return scan_spelled(word, block, matched);
    const auto* first_lf =
        static_cast<const char*>(std::memchr(block.begin, '\n', static_cast<size_t>(block.end - block.begin)));
    if (!first_lf) {
        line_.add(block.begin, block.end, block.at, word);   // the middle of a long line
        return 0;
    }
    return scan_block(word, block.begin, first_lf, block.end, block.at, matched);
}

// A word in UTF-8, line by line: each line's text is found in the code page
// 850 text, as for any word, and the word looked for in the same characters
// of the spelling beside it. A listing without one (code page 850) holds
// nothing.
int ArchiveScanner::scan_spelled(const SearchWord& word, const ListingBlock& block, MatchSink* matched) {
    if (!block.original || !word.searchable) return 0;
    std::string_view text(block.begin, static_cast<size_t>(block.end - block.begin));
    std::string_view original(block.original, static_cast<size_t>(block.original_end - block.original));
    int count = 0;
    uint64_t at = block.at;
    while (!text.empty()) {
        const size_t lf = text.find('\n');
        const size_t chars = std::min(lf, text.size());
        const size_t bytes = original_bytes(original, chars);
        const std::string_view line = text.substr(0, chars);
        const std::string_view spelled = original.substr(0, bytes);
        if (lf == std::string_view::npos || spelled_carried_) {
            if (!spelled_carried_) spelled_start_ = at;
            spelled_carried_ = true;
            const size_t taken = std::min(chars, SPELLED_LINE - std::min(SPELLED_LINE, spelled_text_.size()));
            spelled_text_.append(line.substr(0, taken));
            spelled_original_.append(spelled.substr(0, original_bytes(spelled, taken)));
            if (lf == std::string_view::npos) break;
            if (spelled_match(word, spelled_text_, spelled_original_, spelled_start_, matched)) ++count;
            spelled_text_.clear();
            spelled_original_.clear();
            spelled_carried_ = false;
        } else if (spelled_match(word, line, spelled, at, matched)) {
            ++count;
        }
        text.remove_prefix(chars + 1);
        original.remove_prefix(bytes + 1);
        at += chars + 1;
    }
    return count;
}

// One line, its line end left out, in the text and as spelled.
bool ArchiveScanner::spelled_match(const SearchWord& word, std::string_view text, std::string_view original,
                                   uint64_t line, MatchSink* matched) const {
    if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
        original.remove_suffix(1);
    }
    // A '?' of the text that stands for a character code page 850 lacks is
    // a letter of the name, not a prefix character.
    std::string letters;
    std::string_view judged = text;
    if (text.find('?') != std::string_view::npos) {
        letters.assign(text);
        for (size_t i = 0, at = 0; i < letters.size(); ++i) {
            const size_t length = original_bytes(original.substr(at), 1);
            if (letters[i] == '?' && original.substr(at, length) != "?") letters[i] = 'x';
            at += length;
        }
        judged = letters;
    }
    const TextSpan span = shape_.text(judged.data(), judged.data() + judged.size());
    const auto begin = static_cast<size_t>(span.begin - judged.data());
    const auto size = static_cast<size_t>(span.end - span.begin);
    const size_t from = original_bytes(original, begin);
    const size_t to = from + original_bytes(original.substr(from), size);
    if (!find_folded(original.data() + from, original.data() + to, word.folded)) return false;
    if (matched) matched->matched(text.substr(begin, std::min(size, SHOWN_LINE)), line);
    return true;
}

// A line that runs over a block's end is carried, piece by piece, to the
// block where it ends; everything else is scanned where it lies.
ArchiveScan ArchiveScanner::scan(ArchiveFile& file, const SearchWord& word, ScanSink* sink, MatchSink* matched) {
    ArchiveScan result;
    result.opened = true;
    result.reported = sink != nullptr;
    result.stamp = file.stamp();
    listing_.want_originals(word.spelled);
    listing_.restart();
    for (;;) {
        const Result<ListingBlock, ListingReadFailed> read = listing_.next(file);
        if (!read.ok() || read.value().begin == read.value().end) {
            // The end, or a read error. A last line without its line end
            // is a line too.
            result.read_whole = read.ok() && listing_.bytes_read() == static_cast<uint64_t>(file.size_at_open());
            if (read.ok()) {
                result.text_size = read.value().at;
                result.compared = result.compared || line_.started();
                result.count += finish_text(word, matched);
            }
            break;
        }
        const ListingBlock& block = read.value();
        if (block.at == 0) start(listing_.shape());
        if (std::memchr(block.begin, '\n', static_cast<size_t>(block.end - block.begin))) result.compared = true;
        result.count += scan_text(word, block, matched);
        if (matched) matched->scanned(block, listing_.shape(), listing_.encoding());
        if (sink) sink->progress();
    }
    line_.clear();
    result.encoding = listing_.encoding();
    result.shape = listing_.shape();
    return result;
}

namespace {

// Where the matched lines begin, up to a number of them; the lines and the
// blocks handed on.
class LinePlaces : public MatchSink {
public:
    LinePlaces(size_t most, MatchSink* along) : most_(most), along_(along) {}
    void matched(std::string_view text, uint64_t line) override {
        if (lines.size() <= most_) lines.push_back(line);
        if (along_) along_->matched(text, line);
    }
    void scanned(const ListingBlock& block, ListingShape shape, ListingEncoding encoding) override {
        if (along_) along_->scanned(block, shape, encoding);
    }
    std::vector<uint64_t> lines;   // one more than the most when there were more

private:
    size_t most_;
    MatchSink* along_;
};

}   // namespace

ArchiveScan ArchiveScanner::scan_placing(ArchiveFile& file, const SearchWord& word, ScanSink* sink, size_t most,
                                         MatchSink* along) {
    LinePlaces places(most, along);
    ArchiveScan result = scan(file, word, sink, most > 0 || along ? &places : nullptr);
    if (places.lines.size() <= most) result.hit_lines = std::move(places.lines);
    return result;
}
