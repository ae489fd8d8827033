#include "listings/listing_reader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The bytes that the encoding and the shape are told from, at least.
constexpr size_t HEAD = 64 * 1024;

}   // namespace

ListingReader::ListingReader(size_t block, bool originals)
    : block_size_(block),
      raw_size_(std::max(block, HEAD)),
      raw_(std::make_unique_for_overwrite<char[]>(raw_size_)),
      text_(std::make_unique_for_overwrite<char[]>(ListingDecoder::room_for(block))),
      originals_(originals) {}

void ListingReader::restart() {
    decoder_ = ListingDecoder(ListingEncoding::cp850);
    encoding_ = ListingEncoding::cp850;
    shape_ = ListingShape::ascii_tree;
    undecided_ = spelled_ = false;
    started_ = false;
    ended_ = false;
    raw_pos_ = raw_filled_ = 0;
    at_ = 0;
    bytes_read_ = 0;
}

ListingMark ListingReader::mark() const {
    return ListingMark{bytes_read_ - (raw_filled_ - raw_pos_), at_, decoder_, encoding_, shape_, undecided_, spelled_};
}

bool ListingReader::resume(InputFile& file, const ListingMark& mark) {
    if (!file.seek(static_cast<long long>(mark.raw))) return false;
    decoder_ = mark.decoder;
    encoding_ = mark.encoding;
    shape_ = mark.shape;
    undecided_ = mark.undecided;
    spelled_ = mark.spelled;
    make_original_room();
    started_ = true;
    ended_ = false;
    raw_pos_ = raw_filled_ = 0;
    at_ = mark.at;
    bytes_read_ = mark.raw;
    return true;
}

void ListingReader::make_original_room() {
    if (spelled_ && !original_) {
        original_ = std::make_unique_for_overwrite<char[]>(ListingDecoder::original_room_for(block_size_));
    }
}

// The first bytes are read whole (at least HEAD of them), so that every
// reader tells the same encoding and shape from them whatever its blocks.
long ListingReader::fill(InputFile& file) {
    const size_t want = started_ ? block_size_ : raw_size_;
    size_t filled = 0;
    do {
        const long got = file.read_some(raw_.get() + filled, want - filled);
        if (got < 0) return -1;
        if (got == 0) break;
        filled += static_cast<size_t>(got);
        bytes_read_ += static_cast<uint64_t>(got);
    } while (!started_ && filled < want);
    return static_cast<long>(filled);
}

void ListingReader::tell_form(std::string_view head) {
    const EncodingFound found = listing_encoding(head);
    encoding_ = found.encoding;
    undecided_ = found.ascii_only;
    spelled_ = originals_ && (encoding_ != ListingEncoding::cp850 || undecided_);
    decoder_ = ListingDecoder(encoding_);
    make_original_room();
    raw_pos_ = std::min(found.bom, head.size());
    head.remove_prefix(raw_pos_);
    if (encoding_ == ListingEncoding::cp850) {
        shape_ = listing_shape(head);
        return;
    }
    ListingDecoder decoder(encoding_);
    std::string text(ListingDecoder::room_for(head.size()), '\0');
    text.resize(static_cast<size_t>(decoder.decode(head.data(), head.data() + head.size(), text.data()) - text.data()));
    shape_ = listing_shape(text);
}

// A listing all ASCII up to raw_pos_, where a byte past ASCII lies: its
// encoding is told from the bytes from there on, as many as the first
// block's look holds, read ahead as needed, so that it is the same whatever
// the blocks. What came before reads alike in either encoding.
bool ListingReader::tell_encoding_late(InputFile& file) {
    std::memmove(raw_.get(), raw_.get() + raw_pos_, raw_filled_ - raw_pos_);
    raw_filled_ -= raw_pos_;
    raw_pos_ = 0;
    while (raw_filled_ < HEAD) {
        const long got = file.read_some(raw_.get() + raw_filled_, HEAD - raw_filled_);
        if (got < 0) return false;
        if (got == 0) break;
        raw_filled_ += static_cast<size_t>(got);
        bytes_read_ += static_cast<uint64_t>(got);
    }
    const bool utf8 = looks_like_utf8(std::string_view(raw_.get(), std::min(raw_filled_, HEAD)));
    encoding_ = utf8 ? ListingEncoding::utf8 : ListingEncoding::cp850;
    decoder_ = ListingDecoder(encoding_);
    undecided_ = false;
    return true;
}

Result<ListingBlock, ListingReadFailed> ListingReader::next(InputFile& file) {
    for (;;) {
        Result<ListingBlock, ListingReadFailed> block = next_decoded(file);
        if (!block.ok() || ended_ || block.value().begin != block.value().end) return block;
    }
}

// The next block read, which decoding may leave empty (a UTF-16 block of one
// byte).
Result<ListingBlock, ListingReadFailed> ListingReader::next_decoded(InputFile& file) {
    using Next = Result<ListingBlock, ListingReadFailed>;
    if (ended_) return ListingBlock{text_.get(), text_.get(), at_};
    if (raw_pos_ == raw_filled_) {
        const long got = fill(file);
        if (got < 0) return Next::failed({});
        raw_pos_ = 0;
        raw_filled_ = static_cast<size_t>(got);
        if (!started_) tell_form(std::string_view(raw_.get(), std::min(raw_filled_, HEAD)));
        started_ = true;
    }
    size_t size = std::min(block_size_, raw_filled_ - raw_pos_);
    if (undecided_ && size > 0) {
        const size_t ascii = next_non_ascii(std::string_view(raw_.get() + raw_pos_, size));
        if (ascii == 0) {
            if (!tell_encoding_late(file)) return Next::failed({});
            size = std::min(block_size_, raw_filled_);
        } else {
            size = ascii;   // the ASCII before it, as it lies
        }
    }
    const char* raw = raw_.get() + raw_pos_;
    raw_pos_ += size;
    ended_ = size == 0;
    ListingBlock block{raw, raw + size, at_};
    if (spelled_) {
        const DecodedEnds ends = ended_ ? decoder_.finish(text_.get(), original_.get())
                                        : decoder_.decode(raw, raw + size, text_.get(), original_.get());
        block = ListingBlock{text_.get(), ends.text, at_, original_.get(), ends.original};
    } else if (encoding_ != ListingEncoding::cp850) {
        block.begin = text_.get();
        block.end = ended_ ? decoder_.finish(text_.get()) : decoder_.decode(raw, raw + size, text_.get());
    }
    at_ += static_cast<uint64_t>(block.end - block.begin);
    return block;
}
