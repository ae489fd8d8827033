// The paths that a walk through an archive gives for a word's hits, by the
// offset of each matched line, for the tests and the fuzz target to hold
// against the reader of paths line by line.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "engine/hit_walk.h"

struct WalkedPaths {
    WalkEnd end = WalkEnd::done;
    std::map<uint64_t, HitPath> paths;   // by the offset of the matched line
};

namespace walked_paths_detail {

class EveryPath : public WalkSink {
public:
    explicit EveryPath(std::map<uint64_t, HitPath>& paths) : paths_(paths) {}
    void path(const HitPath& hit, uint64_t line) override { paths_[line] = hit; }

private:
    std::map<uint64_t, HitPath>& paths_;
};

}   // namespace walked_paths_detail

inline WalkedPaths walked_paths(const std::string& archive, const ArchiveStamp& scanned, const std::string& word,
                                const HitPathsProgress& progress = {},
                                HitWalk::Spelling spelling = HitWalk::Spelling::cp850,
                                WordSpelling word_spelling = WordSpelling::cp850) {
    WalkedPaths walked;
    walked_paths_detail::EveryPath every(walked.paths);
    HitWalk walk(archive, scanned, word, true, spelling, word_spelling);
    walked.end = walk.run(every, progress);
    return walked;
}

// The paths of every line that holds a letter, a digit, "." or "-":
// the walks for each of those characters, joined.
inline WalkedPaths named_line_paths(const std::string& archive, const ArchiveStamp& scanned) {
    WalkedPaths all;
    for (const char c : std::string("abcdefghijklmnopqrstuvwxyz0123456789.-")) {
        WalkedPaths one = walked_paths(archive, scanned, std::string(1, c));
        if (one.end != WalkEnd::done) return one;
        all.paths.merge(one.paths);
    }
    return all;
}
