#include "engine/hit_paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "listings/listing_lines.h"
#include "listings/listing_reader.h"
#include "text/input_file.h"

namespace {

// A line that runs across read blocks keeps at least this much of its end.
constexpr size_t LINE_TAIL = 256;
constexpr size_t BLOCK = 256 * 1024;
constexpr size_t SHOWN_PATH = 74;

}   // namespace

std::string shown_path(std::string_view path) {
    if (path.size() <= SHOWN_PATH) return std::string(path);
    return "..." + std::string(path.substr(path.size() - (SHOWN_PATH - 3)));
}

namespace {

long long nanoseconds(const timespec& time) {
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

}   // namespace

ArchiveStamp stamp_of(const struct stat& info) {
    return ArchiveStamp{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
                        static_cast<long long>(info.st_size), nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

std::optional<ArchiveStamp> archive_stamp(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    return stamp_of(info);
}

namespace {

// A line that runs across read blocks: its head as far as a reader needs it
// and its last bytes, whatever its length.
class LongLine {
public:
    bool active() const { return active_; }

    void start(size_t head_limit) {
        active_ = true;
        head_limit_ = head_limit;
        head_.clear();
        tail_.clear();
        cut_ = false;
        cut_spacer_ = true;
    }

    void add(std::string_view bytes) {
        if (!cut_) {
            const size_t room = head_limit_ - std::min(head_limit_, head_.size());
            head_.append(bytes.substr(0, room));
            bytes.remove_prefix(std::min(room, bytes.size()));
            if (bytes.empty()) return;
            cut_ = true;
        }
        tail_.append(bytes);
        if (tail_.size() > 2 * LINE_TAIL) keep_tail(LINE_TAIL + 1);   // and a CR before the line end
    }

    // The whole line, its line end taken off; valid until the next start.
    ListingLine finish() {
        active_ = false;
        std::string& last = cut_ ? tail_ : head_;
        if (!last.empty() && last.back() == '\r') last.pop_back();
        if (!cut_) return ListingLine{head_};
        keep_tail(LINE_TAIL);
        const size_t cut = head_.size();
        head_ += tail_;
        return ListingLine{head_, cut, cut_spacer_};
    }

private:
    void keep_tail(size_t size) {
        if (tail_.size() <= size) return;
        const size_t drop = tail_.size() - size;
        cut_spacer_ = cut_spacer_ && all_spacer(std::string_view(tail_).substr(0, drop));
        tail_.erase(0, drop);
    }

    bool active_ = false;
    size_t head_limit_ = 0;
    std::string head_;
    std::string tail_;
    bool cut_ = false;
    bool cut_spacer_ = true;
};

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
        while (!done()) {
            const Result<ListingBlock, ListingReadFailed> block = listing.next(file);
            if (!block.ok()) return false;
            const ListingBlock& text = block.value();
            if (text.begin == text.end) break;
            if (!reader) reader.emplace(listing.shape());
            lines_of(*reader, std::string_view(text.begin, static_cast<size_t>(text.end - text.begin)), text.at);
            at = text.at + static_cast<uint64_t>(text.end - text.begin);
            if (progress) progress(std::min(at, total), total);
        }
        if (long_line_.active()) line_ends(*reader, long_line_.finish(), at);
        return true;
    }

private:
    void lines_of(ListingPaths& reader, std::string_view block, uint64_t at) {
        size_t from = 0;
        while (from < block.size() && !done()) {
            const void* found = std::memchr(block.data() + from, '\n', block.size() - from);
            const size_t end =
                found ? static_cast<size_t>(static_cast<const char*>(found) - block.data()) : block.size();
            std::string_view bytes = block.substr(from, end - from);
            if (!found) {
                if (!long_line_.active()) long_line_.start(reader.head_needed());
                long_line_.add(bytes);
                return;
            }
            if (long_line_.active()) {
                long_line_.add(bytes);
                line_ends(reader, long_line_.finish(), at + end + 1);
            } else {
                if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
                line_ends(reader, ListingLine{bytes}, at + end + 1);
            }
            from = end + 1;
        }
    }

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
    LongLine long_line_;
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
