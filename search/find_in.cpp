/*
 * confront counts a word's occurrences in one line. find_in takes the next archive's scan from
 * ScanAhead and moves its matched lines and offsets into rigatree and places.
 */
#include "search/find_in.h"

#include <utility>

#include "results/elemento.h"
#include "search/archive_scan.h"
#include "search/ombrev.h"
#include "search/scan_ahead.h"

int confront(std::string& word, std::string& line) {
    lower_in_place(word);
    lower_in_place(line);
    if (word.empty()) return 0;
    int occurrences = 0;
    // Resuming past the whole match keeps counts non-overlapping: "aa" in "aaaa" counts 2.
    for (size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + word.size())) {
        ++occurrences;
    }
    return occurrences;
}

int find_in(ScanAhead& ahead, std::string& word, HitPlaces& places) {
    ArchiveScan scan = ahead.next();
    // Here rigatree and places keep their previous contents.
    if (!scan.opened) return 0;
    // From the first compared line on, the caller's word is lower case.
    if (scan.compared) lower_in_place(word);
    rigatree = std::move(scan.lines);
    places.offsets = std::move(scan.offsets);
    places.stamp = scan.stamp;
    return scan.count;
}
