// The scan of one archive done the plain way, line by line with confront:
// what the block-wise scan must give for any bytes and any word.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/archive_scan.h"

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
