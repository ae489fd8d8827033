// The one way the program reads a listing: block by block, as code page 850
// text, with its encoding and shape told from its first block (a listing
// all ASCII there has its encoding told where its first other byte is). A code page
// 850 listing is handed over as it lies in the file; UTF-8 and UTF-16 ones
// are decoded, and offsets into a listing (where a line begins) are then
// offsets into the decoded text, which every reader of the same file sees
// alike whatever its blocks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "listings/listing_decoder.h"
#include "listings/listing_form.h"
#include "text/input_file.h"
#include "text/result.h"

struct ListingBlock {
    const char* begin = nullptr;
    const char* end = nullptr;   // begin == end at the end of the listing
    uint64_t at = 0;             // the offset of begin in the listing's text
    // When asked for, and the listing is not in code page 850 from its
    // first look: the same text spelled as in the listing, in UTF-8, one
    // character for each byte of [begin, end).
    const char* original = nullptr;
    const char* original_end = nullptr;
};

struct ListingReadFailed {};

// A place between two blocks of a listing from which reading can go on
// later, in the same file: the byte of the file, the offset in the text,
// and what the decoder held back there.
struct ListingMark {
    uint64_t raw = 0;
    uint64_t at = 0;
    ListingDecoder decoder{ListingEncoding::cp850};
    ListingEncoding encoding = ListingEncoding::cp850;
    ListingShape shape = ListingShape::ascii_tree;
    bool undecided = false;
    bool spelled = false;
};

class ListingReader {
public:
    // With `originals`, UTF-8 and UTF-16 listings' blocks come with their
    // original spelling.
    explicit ListingReader(size_t block, bool originals = false);

    // Begins another listing, reusing the blocks' memory.
    void restart();
    // Whether the listings begun from now on come with their original
    // spelling.
    void want_originals(bool originals) { originals_ = originals; }

    // The next block of text, empty only at the listing's end; valid until
    // the next call. A read error is a failure.
    Result<ListingBlock, ListingReadFailed> next(InputFile& file);

    // Where the next block begins; taken after a block was read.
    ListingMark mark() const;
    // Goes on from a mark taken on the same file; false when the file
    // cannot be positioned there.
    bool resume(InputFile& file, const ListingMark& mark);

    // Known once the first block was read; a listing all ASCII so far reads
    // as code page 850 until its first other byte tells.
    ListingEncoding encoding() const { return encoding_; }
    ListingShape shape() const { return shape_; }
    // Whether the blocks come with their original spelling.
    bool spelled() const { return spelled_; }
    // The bytes read from the file so far.
    uint64_t bytes_read() const { return bytes_read_; }

private:
    long fill(InputFile& file);
    void tell_form(std::string_view head);
    bool tell_encoding_late(InputFile& file);
    void make_original_room();
    Result<ListingBlock, ListingReadFailed> next_decoded(InputFile& file);

    size_t block_size_;
    size_t raw_size_;
    std::unique_ptr<char[]> raw_;
    size_t raw_pos_ = 0;   // the next byte of raw_ to hand over
    size_t raw_filled_ = 0;
    std::unique_ptr<char[]> text_;
    bool originals_;
    std::unique_ptr<char[]> original_;   // made for the first listing that needs it
    ListingDecoder decoder_{ListingEncoding::cp850};
    ListingEncoding encoding_ = ListingEncoding::cp850;
    ListingShape shape_ = ListingShape::ascii_tree;
    // All ASCII so far: the encoding is still to be told.
    bool undecided_ = false;
    // The blocks come with their original spelling: asked for, and the
    // listing is not code page 850 from its first look (one all ASCII there
    // is spelled as it turns out to be).
    bool spelled_ = false;
    bool started_ = false;
    bool ended_ = false;
    uint64_t at_ = 0;
    uint64_t bytes_read_ = 0;
};
