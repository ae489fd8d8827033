#include "engine/hit_paths.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "engine/hit_walk.h"
#include "listings/listing_reader.h"
#include "text/input_file.h"

namespace {

constexpr size_t BLOCK = 256 * 1024;
constexpr size_t SHOWN_PATH = 74;

}   // namespace

std::string shown_path(std::string_view path) {
    if (path.size() <= SHOWN_PATH) return std::string(path);
    return "..." + std::string(path.substr(path.size() - (SHOWN_PATH - 3)));
}

std::optional<ArchiveStamp> archive_stamp(const std::string& path) { return file_stamp(path); }

namespace {

// The pass itself: reads lines in order and hands each hit on a line that
// line's path or text.
class Pass {
public:
    Pass(const std::vector<uint64_t>& offsets, HitPaths& result) : offsets_(offsets), result_(result) {
        order_.resize(offsets.size());
        std::iota(order_.begin(), order_.end(), size_t{0});
        std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) { return offsets[a] < offsets[b]; });
        result_.paths.assign(offsets.size(), HitPath{});
    }

    bool done() const { return next_ == order_.size(); }
    uint64_t last_offset() const { return order_.empty() ? 0 : offsets_[order_.back()]; }

    // Reads the listing's text up to the last hit; offsets and progress are
    // in that text.
    bool run(InputFile& file, uint64_t size, const HitPathsProgress& progress) {
        ListingReader listing(BLOCK);
        std::optional<ListingPaths> reader;
        const uint64_t total = std::min(size, last_offset());
        uint64_t at = 0;   // the text's offset behind the last block
        const WholeLines::OnLine on_line = [&](const ListingLine& line, uint64_t, uint64_t next) {
            line_ends(*reader, line, next);
        };
        while (!done()) {
            const Result<ListingBlock, ListingReadFailed> block = listing.next(file);
            if (!block.ok()) return false;
            const ListingBlock& text = block.value();
            if (text.begin == text.end) break;
            if (!reader) reader.emplace(listing.shape());
            lines_.add(std::string_view(text.begin, static_cast<size_t>(text.end - text.begin)), text.at, *reader,
                       on_line);
            at = text.at + static_cast<uint64_t>(text.end - text.begin);
            if (progress) progress(std::min(at, total), total);
        }
        if (reader) lines_.finish(at, on_line);
        return true;
    }

private:
    // The line just read ends before `next_line`: the hits in it get its path.
    void line_ends(ListingPaths& reader, const ListingLine& line, uint64_t next_line) {
        const LineKind kind = reader.read(line);
        if (done() || offsets_[order_[next_]] >= next_line) return;
        HitPath hit;
        hit.has_path = kind == LineKind::root || kind == LineKind::folder || kind == LineKind::file;
        hit.text = hit.has_path ? reader.path() : shown_line(line);
        while (!done() && offsets_[order_[next_]] < next_line) result_.paths[order_[next_++]] = hit;
    }

    const std::vector<uint64_t>& offsets_;
    HitPaths& result_;
    std::vector<size_t> order_;   // the offsets' indexes, by offset
    size_t next_ = 0;             // the next hit in that order
    WholeLines lines_;
};

}   // namespace

HitPaths hit_paths(const std::string& archive, const std::vector<uint64_t>& offsets, const ArchiveStamp& scanned,
                   const HitPathsProgress& progress) {
    HitPaths result;
    if (archive_stamp(archive) != scanned) {
        result.status = HitPathsStatus::changed;
        return result;
    }
    InputFile file(archive, InputFile::Kind::regular_only);
    Pass pass(offsets, result);
    const bool read = file.is_open() && pass.run(file, static_cast<uint64_t>(scanned.size), progress);
    // Replaced while it was being read: what was read belongs to another file.
    if (archive_stamp(archive) != scanned) {
        result = HitPaths{HitPathsStatus::changed, {}};
    } else if (!read) {
        result = HitPaths{HitPathsStatus::unreadable, {}};
    }
    return result;
}
