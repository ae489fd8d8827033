#include "listings/listing_paths.h"

#include <algorithm>

#include "listings/listing_decoder.h"
#include "listings/listing_lines.h"
#include "text/cp850.h"

namespace {

// No real file system has longer names; longer ones (text from elsewhere)
// are cut in the middle, so that their end stays visible.
constexpr size_t NAME_LIMIT = 255;
constexpr size_t TEXT_LIMIT = 1024;   // a line without a path, as it is shown
// A line that runs across read blocks keeps at least this much of its head.
constexpr size_t LINE_HEAD_MIN = 4096;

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

std::string_view ListingPaths::cut_name(const ListingLine& line, size_t start) {
    const size_t cut = line.cut == std::string_view::npos ? line.cut : line.cut - std::min(line.cut, start);
    const std::string_view name = line.text.substr(std::min(start, line.text.size()));
    if (cut == std::string_view::npos && name.size() <= NAME_LIMIT) return name;
    cut_middle(scratch_, name, cut, NAME_LIMIT);
    return scratch_;
}

// A part of the line's text (a view into it) as the line spells it; a part
// of a cut line, or of a line without its spelling, converted.
std::string ListingPaths::original_of(const ListingLine& line, std::string_view part) const {
    const char* text = line.text.data();
    if (!line.has_original || part.data() < text || part.data() + part.size() > text + line.text.size()) {
        return cp850_to_utf8(part);
    }
    const auto at = static_cast<size_t>(part.data() - text);
    // All ASCII: the spelling is the text.
    if (line.original.size() == line.text.size()) return std::string(line.original.substr(at, part.size()));
    const std::string_view after = line.original.substr(original_bytes(line.original, at));
    return std::string(after.substr(0, original_bytes(after, part.size())));
}

LineKind ListingPaths::read(const ListingLine& line) {
    whole_ = false;
    line_ = line;
    return last_ = shape_ == ListingShape::flat ? read_flat(line) : read_tree(line);
}

LineKind ListingPaths::read_tree(const ListingLine& line) {
    const std::string_view text = line.text;
    const Units units = shape_ == ListingShape::narrow_tree ? Units::narrow : Units::wide;
    const Indent indent = tree_indent(text, units);
    const ConnectorFound connector = connector_at(text, indent.end, units);
    if (!started_) {
        const bool entry = indent.units > 0 || connector.kind != Connector::none;
        // Linux's tree begins with its root: "." or the folder it was given.
        const bool linux_root = shape_ == ListingShape::linux_tree && !entry && !text.empty();
        if (looks_like_root(text) || linux_root) {
            started_ = true;
            depth_ = 0;
            if (linux_root) whole_prefix_.assign(cut_name(line, 0)).append("/");
            return LineKind::root;
        }
        if (!entry) return LineKind::other;
        started_ = true;   // cut before its root: the first entry is at depth 0
    }
    if (line.cut_spacer && all_spacer(text.substr(indent.end))) return LineKind::spacer;

    // A deeper "folder" would skip a level: it is a file whose name begins
    // with a connector.
    const size_t name_at = indent.end + connector.size;
    if (connector.kind != Connector::none && indent.units <= depth_ && text.size() > name_at) {
        return enter(line, indent.units, name_at, connector.kind == Connector::linux);
    }

    // A file's name begins after its folder's units; the rest is the name,
    // blanks and all.
    const Indent own = indent.units > depth_ + 1 ? tree_indent(text, units, depth_ + 1) : indent;
    if (own.units < depth_ + 1 || text.size() <= own.end) return LineKind::other;
    name_ = cut_name(line, own.end);
    return LineKind::file;
}

// A folder (or a Linux entry) one level below its units, its name at
// `name_at`.
LineKind ListingPaths::enter(const ListingLine& line, size_t units, size_t name_at, bool linux) {
    std::string_view name = cut_name(line, name_at);
    if (linux) {
        name = name.substr(0, name.find(" -> "));
        if (name.starts_with(whole_prefix_)) {
            name.remove_prefix(whole_prefix_.size());
            whole_ = true;
        }
    }
    if (folders_.size() < units + 1) folders_.resize(units + 1);
    folders_[units].assign(name);
    if (originals_) {
        original_folders_.resize(folders_.size());
        original_folders_[units] = original_of(line, name);
    }
    depth_ = units + 1;
    return LineKind::folder;
}

LineKind ListingPaths::read_flat(const ListingLine& line) {
    std::string_view text = cut_name(line, 0);
    if (text.empty()) return LineKind::spacer;
    if (text == "." || text == ".:") {
        ls_folder_.clear();
        return LineKind::root;
    }
    flat_windows_ = false;
    if (is_ls_header(text)) {
        const std::string_view folder = text.substr(2, text.size() - 3);
        ls_folder_.assign(folder);
        flat_path_ = ls_folder_;
        flat_name_ = folder;
        flat_below_ = false;
        if (originals_) original_ls_folder_ = original_of(line, folder);
        return LineKind::folder;
    }
    if (is_drive_path(text)) return read_windows_path(text);
    const bool below = !text.starts_with("./") && !ls_folder_.empty();
    const std::string_view name = text.starts_with("./") ? text.substr(2) : text;
    flat_path_.clear();
    if (below) (flat_path_ += ls_folder_) += '/';
    flat_path_ += name;
    flat_name_ = name;
    flat_below_ = below;
    return LineKind::file;
}

// A line of "dir /s /b": the folder of the first one is the root, which
// holds every entry that the command listed; the paths below it are
// written with "/". A line outside it keeps its whole path.
LineKind ListingPaths::read_windows_path(std::string_view text) {
    if (!started_) {
        started_ = true;
        const size_t last = text.find_last_of('\\');
        windows_root_.assign(text.substr(0, last + 1));
    }
    flat_below_ = false;
    flat_name_ = text;
    if (text.size() > windows_root_.size() && text.starts_with(windows_root_)) {
        flat_name_ = text.substr(windows_root_.size());
        flat_windows_ = true;
    }
    flat_path_.assign(flat_name_);
    if (flat_windows_) std::replace(flat_path_.begin(), flat_path_.end(), '\\', '/');
    return LineKind::file;
}
std::string ListingPaths::path() const {
    if (last_ == LineKind::root) return ".";
    if (shape_ == ListingShape::flat) return flat_path_;
    return joined(folders_, name_, false);
}

// The names of the line read last are spelled only now, when asked for.
std::string ListingPaths::original_path() const {
    if (last_ == LineKind::root) return ".";
    if (!originals_) return shape_ == ListingShape::flat ? cp850_to_utf8(flat_path_) : joined(folders_, name_, true);
    if (shape_ == ListingShape::flat) {
        std::string name = original_of(line_, flat_name_);
        if (flat_windows_) std::replace(name.begin(), name.end(), '\\', '/');
        return (flat_below_ ? original_ls_folder_ + "/" : std::string()) + name;
    }
    return joined(original_folders_, last_ == LineKind::file ? original_of(line_, name_) : std::string(), false);
}

// A tree's path: the folders above the line read last, and its name; with
// `to_utf8`, converted from code page 850. It is made in one piece of
// memory, since a search makes one for each hit.
std::string ListingPaths::joined(const std::vector<std::string>& folders, std::string_view name, bool to_utf8) const {
    const bool named = last_ == LineKind::file;
    const auto part = whole_ ? folders.begin() + static_cast<std::ptrdiff_t>(depth_ - 1) : folders.begin();
    const auto end = folders.begin() + static_cast<std::ptrdiff_t>(depth_);
    size_t size = named ? name.size() + 1 : 0;
    for (auto folder = part; folder != end; ++folder) size += folder->size() + 1;
    std::string path;
    // A code page 850 byte takes three bytes of UTF-8 at most.
    path.reserve(to_utf8 ? 3 * size : size);
    const auto add = [&](std::string_view text) {
        if (to_utf8) {
            append_cp850_as_utf8(path, text);
        } else {
            path.append(text);
        }
    };
    if (whole_) {
        add(*part);
        return path;
    }
    for (auto folder = part; folder != end; ++folder) {
        if (folder != part) path += '/';
        add(*folder);
    }
    if (named) {
        if (depth_ > 0) path += '/';
        add(name);
    }
    return path;
}

bool ListingPaths::leads(const ListingLine& line) const {
    if (shape_ != ListingShape::flat) return true;
    const std::string_view text = line.text;
    if (text == "." || text == ".:" || is_ls_header(text)) return true;
    return !started_ && is_drive_path(text);
}

size_t ListingPaths::head_needed() const { return std::max(LINE_HEAD_MIN, (depth_ + 2) * UNIT + NAME_LIMIT); }

std::string shown_line(const ListingLine& line) {
    std::string text;
    cut_middle(text, line.text, line.cut, TEXT_LIMIT);
    return text;
}

std::string shown_original(const ListingLine& line) {
    if (line.has_original && line.cut == std::string_view::npos && line.text.size() <= TEXT_LIMIT) {
        return std::string(line.original);
    }
    return cp850_to_utf8(shown_line(line));
}
