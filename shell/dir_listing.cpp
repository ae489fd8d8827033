/*
 * Builds the bare "dir" listings. list_current_folder reads the current folder's entries in one 64
 * KiB read. It drops hidden entries and those without the suffix, turns each name into code page
 * 850 through listed_name, and sorts with name_less. Equal shown names then go by their on-disk
 * bytes, so the order is fixed.
 */
#include "shell/dir_listing.h"

#include <algorithm>

#include "platform/walk_folder.h"
#include "text/cp850.h"

namespace {

constexpr size_t LISTING_BLOCK = 64 * 1024;

// Only a to z are folded; every other byte compares as it is.
unsigned char fold(unsigned char byte) { return byte >= 'a' && byte <= 'z' ? byte - 32 : byte; }

bool ends_with_folded(const std::string& name, const std::string& suffix) {
    if (name.size() < suffix.size()) return false;
    // Compares the name's tail with the suffix, so "notes.TXT" matches ".txt".
    return std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<long>(suffix.size()), [](char a, char b) {
        return fold(static_cast<unsigned char>(a)) == fold(static_cast<unsigned char>(b));
    });
}

}   // namespace

bool name_less(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = fold(static_cast<unsigned char>(a[i]));
        const unsigned char y = fold(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y;
    }
    // With a shared folded prefix the shorter name sorts first, so "ab" comes before "abc". Names
    // of equal length that differ only in case fall to raw bytes: "A" before "a".
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

std::string listed_name(const char* name) {
    std::string shown = utf8_to_cp850(name);
    std::replace_if(
        shown.begin(), shown.end(), [](char c) { return c == '\r' || c == '\n'; }, '?');
    return shown;
}

std::vector<ListedName> list_current_folder(const ListingFilter& filter) {
    std::vector<ListedName> listed;
    const WalkFolder folder = WalkFolder::current();
    std::vector<char> buffer(LISTING_BLOCK);
    // A folder that cannot be opened lists nothing.
    for (const WalkEntry& entry : folder.is_open() ? folder.read(buffer).entries : std::vector<WalkEntry>()) {
        if (entry.hidden && !filter.hidden) continue;
        if (!filter.suffix.empty() && !ends_with_folded(entry.name, filter.suffix)) continue;
        listed.push_back(ListedName{listed_name(entry.name.c_str()), entry.name});
    }
    std::sort(listed.begin(), listed.end(), [](const ListedName& a, const ListedName& b) {
        if (a.shown != b.shown) return name_less(a.shown, b.shown);
        return a.on_disk < b.on_disk;
    });
    return listed;
}
