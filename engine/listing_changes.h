// What changed on a medium: its archive and a new capture of it, walked
// side by side in the capture's order (each folder's files by name, then
// its folders by name, each followed by what it holds), so that neither is
// ever held whole: each entry found in one alone is a change.
#pragma once
#include <cstdint>
#include <string>

#include "text/result.h"

// Told each entry that one listing has and the other lacks.
class ChangeSink {
public:
    virtual ~ChangeSink() = default;
    // `sign` is '+' for an entry of the new listing alone, '-' for one of
    // the old; `path` is the entry's path in the medium, in UTF-8.
    virtual void change(char sign, const std::string& path) = 0;
};

struct Changes {
    uint64_t added = 0;
    uint64_t removed = 0;
};

struct ChangesUnreadable {};

// Compares the listing `before` (missing: an empty one) with `after`, entry
// by entry, folders included; a renamed entry is one removed and one added.
// Each change is told to `sink` when one is given. Both listings are
// expected in the capture's order, as the program's own captures are.
Result<Changes, ChangesUnreadable> compare_listings(const std::string& before, const std::string& after,
                                                    ChangeSink* sink);
