// The scan of one open archive for a word: the count of its matched lines,
// and each of them, stripped of its tree-drawing prefix, handed to whoever
// asks as the scan finds it.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/archive_file.h"
#include "engine/hit_paths.h"
#include "engine/scan_sink.h"
#include "engine/scan_text.h"
#include "listings/listing_form.h"
#include "listings/listing_reader.h"

// How a search's word is written: in code page 850 (the prompt's, and the
// command line's when code page 850 has each of its characters), or in
// UTF-8, holding a character that code page 850 lacks. Such a word is
// compared with the listing's own spelling, which a code page 850 listing
// cannot have: it finds nothing there.
enum class WordSpelling { cp850, utf8 };

// The word as every scan of a search uses it.
struct SearchWord {
    explicit SearchWord(const std::string& word, WordSpelling spelling = WordSpelling::cp850);
    std::string lower;   // A to Z lower-cased
    FoldedWord folded;
    bool searchable;   // not empty, and no line feed (no line holds one)
    bool spelled;      // in UTF-8: compared with the listing's own spelling
};

// What the scan of one archive found.
struct ArchiveScan {
    bool opened = false;
    bool compared = false;                               // a whole line was read, so the word was compared
    bool reported = false;                               // progress was reported between its blocks
    int count = 0;                                       // the matched lines
    uint64_t text_size = 0;                              // the length of the archive's text
    ArchiveStamp stamp;                                  // the archive as opened
    bool read_whole = true;                              // false when the reading stopped short of the size at
                                                         // opening (the archive was cut, or a read failed)
    ListingEncoding encoding = ListingEncoding::cp850;   // as told by the end of the text
    ListingShape shape = ListingShape::ascii_tree;
    // Where each matched line begins, when they were asked for and there
    // were no more than asked; else empty.
    std::vector<uint64_t> hit_lines;
};

// Archives are read in blocks small enough to stay in the processor's cache
// while they are scanned.
constexpr size_t SCAN_BLOCK = 1 << 18;

// Of a matched line longer than this, only its first SHOWN_LINE bytes are
// handed on for display (the viewer shows 74 characters of a line).
constexpr size_t SHOWN_LINE = 4096;

// Where the matched lines go as the scan finds them, in the archive's
// order: each line's text behind its prefix (its first SHOWN_LINE bytes, as
// they stand in the text) and the offset at which the line begins.
class MatchSink {
public:
    virtual ~MatchSink() = default;
    virtual void matched(std::string_view text, uint64_t line) = 0;
    // Each block of the text once it is scanned, after its matched lines,
    // with the listing's shape and encoding as told so far.
    virtual void scanned(const ListingBlock&, ListingShape, ListingEncoding) {}
};

// A line that runs over the end of a read block, examined piece by piece as
// the blocks come, so that memory stays bounded whatever the line's length:
// only its start (for display) and its last bytes (for a word standing
// across two pieces) are kept.
class CarriedLine {
public:
    bool started() const { return started_; }
    // Adds the bytes [begin, end) of the line, which hold no line feed and
    // begin at the archive's offset.
    void add(const char* begin, const char* end, uint64_t offset, const SearchWord& word);
    // Ends the line with [begin, end), the bytes before its line feed. When
    // the line holds the word, hands it to the sink (when there is one) and
    // gives 1, otherwise 0.
    int finish(const char* begin, const char* end, const SearchWord& word, MatchSink* matched);
    // Forgets the line.
    void clear();
    // The listing's shape rule for the lines that follow.
    void use(const LineText& shape) { shape_ = shape; }

private:
    void take_held_cr(const SearchWord& word);
    void take(const char* begin, const char* end, const SearchWord& word);
    void take_linked(std::string_view piece, const SearchWord& word);
    void take_unheld(std::string_view piece, const SearchWord& word);
    void emit(const char* begin, const char* end, const SearchWord& word);
    bool is_header() const;
    bool holds_word(const char* begin, const char* end, const FoldedWord& word) const;
    const char* after_separator(const char* begin, const char* end);

    bool started_ = false;
    uint64_t start_ = 0;      // the line's offset in the archive
    bool in_prefix_ = true;   // no byte of the text behind the prefix yet
    bool matched_ = false;
    bool held_cr_ = false;      // a CR at a block's end: part of the text, or of the line end
    bool after_link_ = false;   // behind a Linux link's " -> ": not text
    std::string link_held_;     // the piece's last bytes, which may begin " -> "
    std::string first_;         // the line's first two bytes, its last and its size:
    char last_ = 0;             // whether it is an ls -R header
    uint64_t size_ = 0;
    std::string shown_;   // the text's first SHOWN_LINE bytes
    std::string tail_;    // the text's last bytes, one fewer than the word has
    LineText shape_{ListingShape::ascii_tree};
};

// One thread's means of scanning archives, kept from one archive to the next.
class ArchiveScanner {
public:
    // Reads in blocks of the given size (smaller ones only to put many block
    // ends in a small archive, as the fuzzing does).
    explicit ArchiveScanner(size_t block = SCAN_BLOCK);
    // Reads the archive to its end and counts its matched lines, reporting
    // progress between blocks to the sink and handing each matched line to
    // `matched`, for those that there are.
    ArchiveScan scan(ArchiveFile& file, const SearchWord& word, ScanSink* sink = nullptr, MatchSink* matched = nullptr);
    // The same, keeping where the matched lines begin when there are no
    // more than `most` of them, and handing them and the blocks on to
    // `along` when there is one.
    ArchiveScan scan_placing(ArchiveFile& file, const SearchWord& word, ScanSink* sink, size_t most,
                             MatchSink* along = nullptr);

    // The same block by block, for a reader that reads the listing itself:
    // begins a listing of the shape at a line's start, scans the next block
    // of its text (from the line start on) and gives how many lines
    // matched, handing each to the sink when there is one.
    void start(ListingShape shape);
    int scan_text(const SearchWord& word, const ListingBlock& block, MatchSink* matched);
    // The end of the text: its last line, when it has no line end.
    int finish_text(const SearchWord& word, MatchSink* matched);

private:
    int scan_block(const SearchWord& word, const char* begin, const char* first_lf, const char* end, uint64_t at,
                   MatchSink* matched);
    int scan_spelled(const SearchWord& word, const ListingBlock& block, MatchSink* matched);
    bool spelled_match(const SearchWord& word, std::string_view text, std::string_view original, uint64_t line,
                       MatchSink* matched) const;

    ListingReader listing_;                      // the archive's text, block by block
    LineText shape_{ListingShape::ascii_tree};   // where a line's text begins
    CarriedLine line_;                           // an unfinished line, carried to the next block
    // A word in UTF-8: the unfinished line's text and its spelling, their
    // first SPELLED_LINE characters, and where it begins.
    std::string spelled_text_;
    std::string spelled_original_;
    uint64_t spelled_start_ = 0;
    bool spelled_carried_ = false;
};

// Of a line compared with a word in UTF-8, its first characters, as many as
// this (no file system has longer paths).
constexpr size_t SPELLED_LINE = 1 << 16;

void lower_in_place(std::string& text);
