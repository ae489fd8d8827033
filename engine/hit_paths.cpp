#include "engine/hit_paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "text/input_file.h"

namespace {

constexpr size_t UNIT = 4;   // "|   ", four blanks, "+---" and "\---" alike
// No real file system has longer names; longer ones (text from elsewhere)
// are cut in the middle, so that their end stays visible.
constexpr size_t NAME_LIMIT = 255;
constexpr size_t TEXT_LIMIT = 1024;   // a line without a path, as it is shown
// A line that runs across read blocks keeps at least this much of its
// head, and this much of its end.
constexpr size_t LINE_HEAD_MIN = 4096;
constexpr size_t LINE_TAIL = 256;
constexpr size_t BLOCK = 256 * 1024;
constexpr size_t SHOWN_PATH = 74;

bool all_spacer(std::string_view text) {
    for (const char c : text) {
        if (c != '|' && c != ' ') return false;
    }
    return true;
}

bool is_unit(std::string_view text, size_t at) {
    return at + UNIT <= text.size() &&
           (std::memcmp(text.data() + at, "|   ", UNIT) == 0 || std::memcmp(text.data() + at, "    ", UNIT) == 0);
}

bool is_connector(std::string_view text, size_t at) {
    const std::string_view connector = text.substr(at, UNIT);
    return connector == "+---" || connector == "\\---";
}

// "." as the program writes it, "C:." or an upper-case path as Windows does,
// or a network share.
bool looks_like_root(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line == ".") return true;
    if (line.size() >= 2 && line[0] == '\\' && line[1] == '\\') return true;
    const bool letter = !line.empty() && ((line[0] >= 'A' && line[0] <= 'Z') || (line[0] >= 'a' && line[0] <= 'z'));
    return letter && line.size() >= 2 && line[1] == ':' && (line.size() == 2 || line[2] == '.' || line[2] == '\\');
}

// The text with "..." where bytes were left out (at `cut`) or where it had
// to be shortened to `limit` bytes, keeping its beginning and its end.
void cut_middle(std::string& out, std::string_view text, size_t cut, size_t limit) {
    if (cut != std::string_view::npos) cut = std::min(cut, text.size());
    if (cut == std::string_view::npos && text.size() <= limit) {
        out.assign(text);
        return;
    }
    const size_t after = cut == std::string_view::npos ? 0 : cut;
    const size_t tail_size = std::min(limit / 4, text.size() - after);
    const std::string_view tail = text.substr(text.size() - tail_size);
    const size_t head_end = cut == std::string_view::npos ? text.size() : cut;
    out.assign(text.substr(0, std::min(head_end, limit - 3 - tail_size)));
    out += "...";
    out += tail;
}

}   // namespace

size_t root_line_index(std::string_view first, std::string_view second, std::string_view third) {
    return !looks_like_root(first) && !looks_like_root(second) && looks_like_root(third) ? 2 : 0;
}

std::string_view ListingPaths::cut_name(const ListingLine& line, size_t start) {
    const size_t cut = line.cut == std::string_view::npos ? line.cut : line.cut - std::min(line.cut, start);
    const std::string_view name = line.text.substr(start);
    if (cut == std::string_view::npos && name.size() <= NAME_LIMIT) return name;
    cut_middle(scratch_, name, cut, NAME_LIMIT);
    return scratch_;
}

LineKind ListingPaths::read(const ListingLine& line) {
    const size_t number = line_number_++;
    if (number < root_line_) return last_ = LineKind::other;
    if (number == root_line_) {
        depth_ = 0;
        return last_ = LineKind::root;
    }
    const std::string_view text = line.text;
    size_t units = 0;
    while (is_unit(text, units * UNIT)) ++units;
    if (line.cut_spacer && all_spacer(text.substr(units * UNIT))) return last_ = LineKind::spacer;

    const size_t folder_depth = units + 1;
    // A deeper "folder" would skip a level: it is a file whose name begins
    // with a connector.
    if (folder_depth <= depth_ + 1 && is_connector(text, units * UNIT) && text.size() > (units + 1) * UNIT) {
        const std::string_view name = cut_name(line, (units + 1) * UNIT);
        if (folders_.size() < folder_depth) folders_.resize(folder_depth);
        folders_[folder_depth - 1].assign(name);
        depth_ = folder_depth;
        return last_ = LineKind::folder;
    }

    // A file's name begins after its folder's units; the rest is the name,
    // blanks and all.
    const size_t name_start = (depth_ + 1) * UNIT;
    if (units < depth_ + 1 || text.size() <= name_start) return last_ = LineKind::other;
    name_ = cut_name(line, name_start);
    return last_ = LineKind::file;
}

std::string ListingPaths::path() const {
    if (last_ == LineKind::root) return ".";
    std::string path;
    for (size_t i = 0; i < depth_; ++i) {
        if (i > 0) path += '/';
        path += folders_[i];
    }
    if (last_ == LineKind::file) {
        if (depth_ > 0) path += '/';
        path += name_;
    }
    return path;
}

size_t ListingPaths::head_needed() const { return std::max(LINE_HEAD_MIN, (depth_ + 2) * UNIT + NAME_LIMIT); }

std::string shown_line(const ListingLine& line) {
    std::string text;
    cut_middle(text, line.text, line.cut, TEXT_LIMIT);
    return text;
}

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

// Fills the block as far as the file allows: how many bytes, -1 on an error.
long read_full(InputFile& file, std::vector<char>& block) {
    size_t filled = 0;
    while (filled < block.size()) {
        const long got = file.read_some(block.data() + filled, block.size() - filled);
        if (got < 0) return -1;
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    return static_cast<long>(filled);
}

// The root line's place, from the first lines in the first block.
size_t root_line_in(std::string_view block) {
    std::string_view lines[3];
    for (std::string_view& line : lines) {
        const size_t end = block.find('\n');
        line = block.substr(0, end);
        block.remove_prefix(end == std::string_view::npos ? block.size() : end + 1);
    }
    return root_line_index(lines[0], lines[1], lines[2]);
}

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

    bool run(InputFile& file, uint64_t size, const HitPathsProgress& progress) {
        std::vector<char> block(BLOCK);
        long got = read_full(file, block);
        if (got < 0) return false;
        ListingPaths reader(root_line_in(std::string_view(block.data(), static_cast<size_t>(got))));
        const uint64_t total = std::min(size, last_offset());
        uint64_t at = 0;   // the file offset of the block's first byte
        while (got > 0 && !done()) {
            lines_of(reader, std::string_view(block.data(), static_cast<size_t>(got)), at);
            at += static_cast<uint64_t>(got);
            if (progress) progress(std::min(at, total), total);
            if (!done()) got = file.read_some(block.data(), block.size());
        }
        if (got < 0) return false;
        if (long_line_.active()) line_ends(reader, long_line_.finish(), at);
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
