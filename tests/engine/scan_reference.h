// The scan of one archive done the plain way, line by line with confront:
// what the block-wise scan must give for any bytes and any word.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/archive_scan.h"

// The plain rule that the scan is checked against: the number of times the
// word stands in the line from the left, without overlap, both lower-cased
// in A to Z; 0 for an empty word. A line matches when this is not 0.
int confront(std::string word, std::string line);

struct ReferenceScan {
    int count = 0;
    std::string lines;   // the matched-lines text
};

ReferenceScan reference_scan(const std::string& archive, const std::string& word);

// The matched lines as a scan hands them on: the text that the viewer
// shows (each line lower-cased, followed by ':') and where each begins.
struct MatchedLines : MatchSink {
    void matched(std::string_view text, uint64_t line) override;
    std::string lines;
    std::vector<uint64_t> offsets;
};
