#include "engine/listing_changes.h"

#include <deque>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/hit_walk.h"
#include "listings/listing_paths.h"
#include "listings/listing_reader.h"
#include "platform/folders.h"
#include "shell/dir_listing.h"
#include "text/cp850.h"
#include "text/input_file.h"

namespace {

// Small blocks: the entries of one block wait here to be compared.
constexpr size_t BLOCK = 64 * 1024;

struct Entry {
    std::string path;   // code page 850, as the listing reads
    bool folder = false;
    std::string original;   // UTF-8 as the listing spells it, when it is not code page 850
};

// The entry's path in UTF-8, as --search prints it.
std::string shown_path(const Entry& entry) {
    return entry.original.empty() ? cp850_to_utf8(entry.path) : entry.original;
}

// A listing's entries, one at a time, in its order; the root and the
// lines that name nothing are passed over.
class Entries {
public:
    Entries(const std::string& path, bool spelled)
        : file_(path, InputFile::Kind::regular_only),
          reader_(BLOCK, spelled),
          spelled_(spelled),
          ended_(!file_.is_open()) {}

    // The next entry, or none at the end of the listing or on a read error.
    const Entry* next() {
        while (ready_.empty() && !ended_) read_block();
        if (ready_.empty()) return nullptr;
        current_ = std::move(ready_.front());
        ready_.pop_front();
        return &current_;
    }
    bool failed() const { return failed_; }

private:
    void read_block() {
        const Result<ListingBlock, ListingReadFailed> read = reader_.next(file_);
        if (!read.ok()) {
            failed_ = ended_ = true;
            return;
        }
        const ListingBlock& block = read.value();
        const auto on_line = [this](const ListingLine& line, uint64_t, uint64_t) {
            const LineKind kind = paths_->read(line);
            if (kind == LineKind::folder || kind == LineKind::file) {
                // A code page 850 path is spelled in UTF-8 only when it is
                // told; another listing's spelling is known only now.
                ready_.push_back(Entry{paths_->path(), kind == LineKind::folder,
                                       spelled_ && reader_.spelled() ? paths_->original_path() : std::string()});
            }
            return true;
        };
        if (block.begin == block.end) {
            ended_ = true;
            if (paths_) lines_.finish(at_, on_line);
            return;
        }
        if (!paths_) {
            paths_.emplace(reader_.shape(), reader_.spelled());
            lines_.restart(block.at);
        }
        const std::string_view text(block.begin, static_cast<size_t>(block.end - block.begin));
        std::optional<std::string_view> original;
        if (block.original != nullptr) {
            original = std::string_view(block.original, static_cast<size_t>(block.original_end - block.original));
        }
        at_ = block.at + text.size();
        lines_.add(text, original, block.at, *paths_, on_line);
    }

    InputFile file_;
    ListingReader reader_;
    bool spelled_;
    std::optional<ListingPaths> paths_;
    WholeLines lines_;
    std::deque<Entry> ready_;
    Entry current_;
    uint64_t at_ = 0;
    bool ended_;
    bool failed_ = false;
};

// The capture's order: below the same folder, files before folders, each
// by name (as the capture sorts them); a folder before what it holds.
int entry_order(const Entry& a, const Entry& b) {
    const std::string_view x = a.path;
    const std::string_view y = b.path;
    size_t i = 0;
    size_t j = 0;
    for (;;) {
        const size_t x_end = std::min(x.find('/', i), x.size());
        const size_t y_end = std::min(y.find('/', j), y.size());
        const bool x_last = x_end == x.size();
        const bool y_last = y_end == y.size();
        const bool x_folder = !x_last || a.folder;
        const bool y_folder = !y_last || b.folder;
        if (x_folder != y_folder) return x_folder ? 1 : -1;
        const std::string_view x_name = x.substr(i, x_end - i);
        const std::string_view y_name = y.substr(j, y_end - j);
        if (x_name != y_name) return name_less(x_name, y_name) ? -1 : 1;
        if (x_last || y_last) return x_last == y_last ? 0 : (x_last ? -1 : 1);
        i = x_end + 1;
        j = y_end + 1;
    }
}

}   // namespace

Result<Changes, ChangesUnreadable> compare_listings(const std::string& before, const std::string& after,
                                                    ChangeSink* sink) {
    const bool before_readable =
        path_kind(before) == PathKind::missing || InputFile(before, InputFile::Kind::regular_only).is_open();
    if (!before_readable || !InputFile(after, InputFile::Kind::regular_only).is_open()) {
        return Result<Changes, ChangesUnreadable>::failed({});
    }
    Entries old_entries(before, sink != nullptr);
    Entries new_entries(after, sink != nullptr);
    Changes changes;
    const Entry* old_entry = old_entries.next();
    const Entry* new_entry = new_entries.next();
    while (old_entry != nullptr || new_entry != nullptr) {
        const int order = old_entry == nullptr ? 1 : new_entry == nullptr ? -1 : entry_order(*old_entry, *new_entry);
        if (order < 0) {
            ++changes.removed;
            if (sink) sink->change('-', shown_path(*old_entry));
            old_entry = old_entries.next();
        } else if (order > 0) {
            ++changes.added;
            if (sink) sink->change('+', shown_path(*new_entry));
            new_entry = new_entries.next();
        } else {
            old_entry = old_entries.next();
            new_entry = new_entries.next();
        }
    }
    if (old_entries.failed() || new_entries.failed()) return Result<Changes, ChangesUnreadable>::failed({});
    return changes;
}
