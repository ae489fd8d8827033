// The scan of one archive done the plain way, line by line with confront:
// what the block-wise scan must give for any bytes and any word.
#pragma once
#include <string>

struct ReferenceScan {
    int count = 0;
    std::string lines;   // the matched-lines text
};

ReferenceScan reference_scan(const std::string& archive, const std::string& word);
