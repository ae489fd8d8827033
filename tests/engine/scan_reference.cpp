#include "tests/engine/scan_reference.h"

#include <algorithm>

#include "engine/archive_scan.h"
#include "engine/search_run.h"

ReferenceScan reference_scan(const std::string& archive, const std::string& word) {
    static const std::string prefix = "- \\/:*?<>|+";
    ReferenceScan result;
    size_t start = 0;
    for (size_t lf; (lf = archive.find('\n', start)) != std::string::npos; start = lf + 1) {
        std::string line = archive.substr(start, lf - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line.erase(0, std::min(line.find_first_not_of(prefix), line.size()));
        lower_in_place(line);
        if (confront(word, line) == 0) continue;
        ++result.count;
        result.lines += line.substr(0, SHOWN_LINE) + ":";
    }
    return result;
}
