// A listing's bytes as code page 850 text, decoded block by block (the
// double-byte code pages through the system's converter): a
// character cut by a block's end is held back and finished with the next
// block, so the text is the same wherever the blocks end. Characters that
// code page 850 lacks, and every byte that is not part of a valid sequence,
// become one '?' each; decoding never fails.
#pragma once
#include <cstddef>
#include <string_view>

#include "listings/listing_form.h"

// Whether the UTF-8 bytes [p, end) may be the start of a sequence that the
// next bytes finish.
bool cut_sequence(const char* p, const char* end);

// The bytes that an original spelling's first `chars` characters take.
size_t original_bytes(std::string_view original, size_t chars);

// Where decoding wrote to: the code page 850 text, and the original
// spelling beside it when that was asked for.
struct DecodedEnds {
    char* text;
    char* original;
};

class ListingDecoder {
public:
    explicit ListingDecoder(ListingEncoding encoding) : encoding_(encoding) {}

    // The most bytes that decode() and finish() write for `size` bytes in.
    static size_t room_for(size_t size) { return size + HELD_MAX; }
    // The most bytes of original spelling written for `size` bytes in: a
    // single byte may be a character that UTF-8 writes in three (a box
    // character of code page 850 in a listing told late, a half-width
    // katakana of Shift-JIS).
    static size_t original_room_for(size_t size) { return 3 * size + 3 * HELD_MAX; }

    // Decodes [begin, end) to `out`, which has room_for(end - begin) bytes;
    // returns the end of what it wrote.
    char* decode(const char* begin, const char* end, char* out);
    // The same, and beside it in `original` (which has original_room_for()
    // bytes) the same characters as UTF-8, spelled as in the listing: the
    // text's n-th byte is the original's n-th character, a '?' for a byte
    // or a surrogate that forms no character.
    DecodedEnds decode(const char* begin, const char* end, char* out, char* original);
    // The end of the listing: what is still held back. A cut UTF-8 sequence
    // gives one '?' a byte, a lone UTF-16 surrogate or a lone first byte of
    // a double-byte character one '?', and a last odd byte of UTF-16
    // nothing.
    char* finish(char* out);
    DecodedEnds finish(char* out, char* original);

private:
    static constexpr size_t HELD_MAX = 4;
    bool held_complete() const;
    template <class Spelling>
    char* decode_held(const char* begin, const char* end, char* out, Spelling& original);
    template <class Spelling>
    char* decode_bytes(const char* begin, const char* end, char* out, Spelling& original);
    template <class Spelling>
    char* decode_utf8_bytes(const char* p, const char* end, char* out, Spelling& original);
    template <class Spelling>
    char* decode_double_byte_bytes(const char* p, const char* end, char* out, Spelling& original);
    template <class Spelling>
    char* decode_utf16_bytes(const char* p, const char* end, char* out, Spelling& original);
    template <class Spelling>
    char* unit(char16_t unit, char* out, Spelling& original);
    template <class Spelling>
    char* finish_held(char* out, Spelling& original);

    ListingEncoding encoding_;
    char held_[HELD_MAX] = {};
    size_t held_size_ = 0;
    char16_t high_ = 0;   // a UTF-16 high surrogate waiting for its pair
};
