/*
 * Builds the archives a search goes through, from a listing file or the current folder, and lets
 * SearchRun take one ScanAhead result per archive in that order, pairing each with its
 * ListedArchive by position.
 */
#include "engine/search_run.h"

#include <utility>

#include "shell/dir_listing.h"
#include "text/cp850.h"
#include "text/textfile.h"

std::optional<std::vector<ListedArchive>> archives_listed_in(const std::string& listing_path,
                                                             const std::vector<ListedName>& listed) {
    TextReader listing(listing_path);
    if (!listing.is_open()) return std::nullopt;
    std::vector<ListedArchive> archives;
    std::string shown;
    bool ended = false;
    while (listing.next_line(shown, ended) && ended) {
        const size_t index = archives.size();
        // Lines are matched with `listed` by position: one equal to its entry's shown text opens
        // by that entry's bytes, any other, even one past the end of `listed`, by its code page
        // 850 text turned into UTF-8.
        std::string on_disk =
            index < listed.size() && listed[index].shown == shown ? listed[index].on_disk : cp850_to_utf8(shown);
        archives.push_back(ListedArchive{shown, std::move(on_disk)});
    }
    return archives;
}

std::vector<ListedArchive> catalogue_archives() {
    std::vector<ListedArchive> archives;
    for (ListedName& name : list_current_folder(ListingFilter{false, ".txt"}))
        archives.push_back(ListedArchive{std::move(name.shown), std::move(name.on_disk)});
    return archives;
}

std::vector<std::string> SearchRun::names_on_disk(const std::vector<ListedArchive>& archives) {
    std::vector<std::string> names;
    names.reserve(archives.size());
    for (const ListedArchive& archive : archives) names.push_back(archive.on_disk);
    return names;
}

SearchRun::SearchRun(std::vector<ListedArchive> archives, const std::string& keyword, ScanSink& sink,
                     WordSpelling spelling, size_t placed, const ScanFollowUp* follow_up)
    : archives_(std::move(archives)),
      keyword_(keyword),
      ahead_(names_on_disk(archives_), keyword, sink, spelling, placed, follow_up) {}

std::optional<ArchiveFound> SearchRun::find_in() {
    if (next_ == archives_.size()) return std::nullopt;
    ScanDone done = ahead_.next();
    ArchiveFound found{archives_[next_++], std::move(done.scan), std::move(done.followed)};
    // Once any archive has compared a line this stays true, and keyword_shown then lower-cases the
    // keyword.
    compared_ = compared_ || found.scan.compared;
    return found;
}

std::string SearchRun::keyword_shown() const {
    std::string shown = keyword_;
    if (compared_) lower_in_place(shown);
    return shown;
}
