#include "engine/search_run.h"

#include <utility>

#include "shell/dir_listing.h"
#include "text/textfile.h"

std::optional<std::vector<ListedArchive>> archives_listed_in(const std::string& listing_path) {
    TextReader listing(listing_path);
    if (!listing.is_open()) return std::nullopt;
    std::vector<ListedArchive> archives;
    std::string shown;
    bool ended = false;
    while (listing.next_line(shown, ended) && ended) {
        std::string on_disk = listed_name_on_disk(archives.size(), shown);
        archives.push_back(ListedArchive{shown, std::move(on_disk)});
    }
    return archives;
}

std::vector<ListedArchive> catalogue_archives() {
    const std::vector<std::string> shown = list_current_folder(ListingFilter{false, ".txt"});
    std::vector<ListedArchive> archives;
    archives.reserve(shown.size());
    for (size_t i = 0; i < shown.size(); ++i)
        archives.push_back(ListedArchive{shown[i], listed_name_on_disk(i, shown[i])});
    return archives;
}

std::vector<std::string> SearchRun::names_on_disk(const std::vector<ListedArchive>& archives) {
    std::vector<std::string> names;
    names.reserve(archives.size());
    for (const ListedArchive& archive : archives) names.push_back(archive.on_disk);
    return names;
}

SearchRun::SearchRun(std::vector<ListedArchive> archives, const std::string& keyword, ScanSink& sink, size_t placed)
    : archives_(std::move(archives)), keyword_(keyword), ahead_(names_on_disk(archives_), keyword, sink, placed) {}

std::optional<ArchiveFound> SearchRun::find_in() {
    if (next_ == archives_.size()) return std::nullopt;
    ArchiveFound found{archives_[next_++], ahead_.next()};
    compared_ = compared_ || found.scan.compared;
    return found;
}

std::string SearchRun::keyword_shown() const {
    std::string shown = keyword_;
    if (compared_) lower_in_place(shown);
    return shown;
}

int confront(std::string word, std::string line) {
    lower_in_place(word);
    lower_in_place(line);
    if (word.empty()) return 0;
    int occurrences = 0;
    for (size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + word.size())) {
        ++occurrences;
    }
    return occurrences;
}
