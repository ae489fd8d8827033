/*
 * Splits the archive at each LF, drops one CR before it, strips leading prefix characters and
 * lower-cases the rest; a line counts when confront finds the word, so the scan under test must
 * give this count and text.
 */
#include "tests/engine/scan_reference.h"

#include <algorithm>

#include "engine/archive_scan.h"
#include "engine/search_run.h"

ReferenceScan reference_scan(const std::string& archive, const std::string& word) {
    static const std::string prefix = "- \\/:*?<>|+";
    ReferenceScan result;
    size_t start = 0;
    // The last line may have no line end.
    for (size_t lf = 0; start < archive.size(); start = lf + 1) {
        // With no LF left, find gives npos, clamped to the size, so an unended last line is taken
        // whole and start then passes the end.
        lf = std::min(archive.find('\n', start), archive.size());
        std::string line = archive.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A line of prefix characters only is emptied whole.
        line.erase(0, std::min(line.find_first_not_of(prefix), line.size()));
        lower_in_place(line);
        if (confront(word, line) == 0) continue;
        ++result.count;
        result.lines += line.substr(0, SHOWN_LINE) + ":";
    }
    return result;
}

void MatchedLines::matched(std::string_view text, uint64_t line) {
    for (const char c : text) lines += static_cast<char>(fold_byte(static_cast<unsigned char>(c)));
    lines += ':';
    offsets.push_back(line);
}

int confront(std::string word, std::string line) {
    lower_in_place(word);
    lower_in_place(line);
    // An empty word would match everywhere; 0 makes no line match.
    if (word.empty()) return 0;
    int occurrences = 0;
    // Resuming past each match forbids overlap: "aa" in "aaaa" counts 2.
    for (size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + word.size())) {
        ++occurrences;
    }
    return occurrences;
}
