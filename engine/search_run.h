// One search of the catalogue for a keyword, run the same way for the
// search screen and for the command line: the archives are scanned in the
// listing's order and handed back one at a time.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/archive_scan.h"
#include "engine/scan_ahead.h"
#include "engine/scan_sink.h"
#include "shell/dir_listing.h"

// The prompt's keyword is at most this long: the search starts when it is full.
constexpr size_t KEYWORD_MAX = 200;

// An archive of the catalogue: its name as the listing shows it (code page
// 850) and as the system spells it, to open it.
struct ListedArchive {
    std::string shown;
    std::string on_disk;
};

// The archives named in a listing file, as "dir /b *.txt" writes it, up to
// its end or to a last line that has no line end, which is not taken; none
// when the file cannot be opened. `listed` is what that command handed back:
// a line that reads as its entry there is opened by that entry's own bytes,
// any other by its text turned back from code page 850.
std::optional<std::vector<ListedArchive>> archives_listed_in(const std::string& listing_path,
                                                             const std::vector<ListedName>& listed);
// The archives of the current folder (the catalogue), listed in the same
// order without a listing file.
std::vector<ListedArchive> catalogue_archives();

// What the search found in one archive.
struct ArchiveFound {
    ListedArchive archive;
    ArchiveScan scan;   // scan.opened is false for an archive that could not be opened
    FollowedUp followed;
};

class SearchRun {
public:
    // Starts on the archives, in this order, for the keyword (code page
    // 850, as typed, or UTF-8 on the command line), telling the sink of the
    // scan's progress; each scan keeps where its matched lines begin when
    // they are no more than `placed`, and is followed up on its thread by
    // the follow-up, when there is one.
    SearchRun(std::vector<ListedArchive> archives, const std::string& keyword, ScanSink& sink,
              WordSpelling spelling = WordSpelling::cp850, size_t placed = 0, const ScanFollowUp* follow_up = nullptr);

    // What the next archive holds; none after the last. After an archive
    // that could not be opened, no later one is opened before this is
    // called again, so the caller can tell the user first.
    std::optional<ArchiveFound> find_in();
    // The archives, in the order find_in takes them.
    const std::vector<ListedArchive>& archives() const { return archives_; }

    // The keyword as the completion line shows it: lower-cased (A to Z)
    // once a line of an archive has been compared with it, as typed before.
    std::string keyword_shown() const;

private:
    static std::vector<std::string> names_on_disk(const std::vector<ListedArchive>& archives);

    std::vector<ListedArchive> archives_;
    std::string keyword_;
    ScanAhead ahead_;
    size_t next_ = 0;
    bool compared_ = false;
};
