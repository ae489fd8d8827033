/*
 * Gathers matched lines, each folded by fold_byte and ended by ':', in pieces mapped straight from
 * the system, with each line's offset kept beside them; move_into then copies the pieces in order
 * into one string reserved at the total size, and gives back all but up to KEPT standard pieces,
 * which stay mapped and empty for the next archive.
 */
#include "engine/matched_text.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

#include "engine/scan_text.h"

namespace {

constexpr size_t PIECE = 1 << 20;
constexpr size_t PAGE = 4096;
// Standard pieces kept, empty, for the next archive: most archives' matched
// lines fit in them, and their memory is ready.
constexpr size_t KEPT = 4;

char* map_piece(size_t size) {
    void* bytes = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (bytes == MAP_FAILED) throw std::bad_alloc();
    return static_cast<char*>(bytes);
}

}   // namespace

MatchedText::~MatchedText() {
    for (const Piece& piece : pieces_) munmap(piece.bytes, piece.size);
}

MatchedText::Piece& MatchedText::room_for(size_t size) {
    // current_ only moves forward, so room left in a piece passed over for a long line is not used
    // again until move_into sets current_ back to 0.
    for (; current_ < pieces_.size(); ++current_) {
        Piece& piece = pieces_[current_];
        if (piece.size - piece.used >= size) return piece;
    }
    // A line whose bytes plus ':' exceed PIECE gets a piece of its own rounded up to whole pages:
    // 1,048,578 bytes become 257 pages, 1,052,672 bytes; move_into never keeps such a piece.
    const size_t piece_size = std::max(PIECE, (size + PAGE - 1) / PAGE * PAGE);   // a line longer than a piece
    pieces_.push_back(Piece{map_piece(piece_size), piece_size, 0});
    return pieces_.back();
}

void MatchedText::add_line(const char* begin, const char* end, uint64_t offset) {
    offsets_.push_back(offset);
    const auto length = static_cast<size_t>(end - begin);
    Piece& piece = room_for(length + 1);
    char* out = piece.bytes + piece.used;
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<char>(fold_byte(static_cast<unsigned char>(begin[i])));
    out[length] = ':';
    piece.used += length + 1;
    total_ += length + 1;
}

void MatchedText::move_into(std::string& text, std::vector<uint64_t>& offsets) {
    offsets = std::move(offsets_);
    offsets_.clear();
    text.clear();
    text.reserve(total_);
    std::vector<Piece> kept;
    for (Piece& piece : pieces_) {
        text.append(piece.bytes, piece.used);
        if (piece.size == PIECE && kept.size() < KEPT) {
            kept.push_back(Piece{piece.bytes, piece.size, 0});
        } else {
            munmap(piece.bytes, piece.size);
        }
    }
    pieces_ = std::move(kept);
    current_ = 0;
    total_ = 0;
}
