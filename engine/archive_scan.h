// The scan of one open archive for a word: its matched lines, stripped of
// their tree-drawing prefix and lower-cased, and their count.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "engine/archive_file.h"
#include "engine/hit_paths.h"
#include "engine/matched_text.h"
#include "engine/scan_sink.h"
#include "engine/scan_text.h"
#include "listings/listing_form.h"
#include "listings/listing_reader.h"

// The word as every scan of a search uses it.
struct SearchWord {
    explicit SearchWord(const std::string& word);
    std::string lower;   // A to Z lower-cased
    FoldedWord folded;
    bool searchable;   // not empty, and no line feed (no line holds one)
};

// What the scan of one archive found.
struct ArchiveScan {
    bool opened = false;
    bool compared = false;           // a whole line was read, so the word was compared
    bool reported = false;           // progress was reported between its blocks
    int count = 0;                   // the matched lines
    std::string lines;               // the matched-lines text, each line followed by ':'
    std::vector<uint64_t> offsets;   // where each matched line begins in the archive's text
    ArchiveStamp stamp;              // the archive as opened
    bool read_whole = true;          // false when the reading stopped short of the size at
                                     // opening (the archive was cut, or a read failed)
};

// Archives are read in blocks small enough to stay in the processor's cache
// while they are scanned.
constexpr size_t SCAN_BLOCK = 1 << 18;

// Of a matched line longer than this, only its first SHOWN_LINE bytes are
// kept for display (the viewer shows 74 characters of a line).
constexpr size_t SHOWN_LINE = 4096;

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
    // the line holds the word, records its text and gives 1, otherwise 0.
    int finish(const char* begin, const char* end, const SearchWord& word, MatchedText& matched);
    // Forgets the line (an unfinished last line is not examined).
    void clear();
    // The listing's shape rule for the lines that follow.
    void use(const LineText& shape) { shape_ = shape; }

private:
    void take_held_cr(const SearchWord& word);
    void take(const char* begin, const char* end, const SearchWord& word);
    bool holds_word(const char* begin, const char* end, const FoldedWord& word) const;
    const char* after_separator(const char* begin, const char* end);

    bool started_ = false;
    uint64_t start_ = 0;      // the line's offset in the archive
    bool in_prefix_ = true;   // no byte of the text behind the prefix yet
    bool matched_ = false;
    bool held_cr_ = false;   // a CR at a block's end: part of the text, or of the line end
    std::string shown_;      // the text's first SHOWN_LINE bytes
    std::string tail_;       // the text's last bytes, one fewer than the word has
    LineText shape_{ListingShape::ascii_tree};
};

// One thread's means of scanning archives, kept from one archive to the next.
class ArchiveScanner {
public:
    // Reads in blocks of the given size (smaller ones only to put many block
    // ends in a small archive, as the fuzzing does).
    explicit ArchiveScanner(size_t block = SCAN_BLOCK);
    // Reads the archive to its end and scans its complete lines, reporting
    // progress between blocks to the sink when there is one.
    ArchiveScan scan(ArchiveFile& file, const SearchWord& word, ScanSink* sink = nullptr);

private:
    int scan_block(const SearchWord& word, const char* begin, const char* first_lf, const char* end, uint64_t at);

    ListingReader listing_;                      // the archive's text, block by block
    LineText shape_{ListingShape::ascii_tree};   // where a line's text begins
    CarriedLine line_;                           // an unfinished line, carried to the next block
    MatchedText matched_;
};

void lower_in_place(std::string& text);
