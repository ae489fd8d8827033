#include "cli/command_search.h"

#include <utility>
#include <vector>

#include "cli/catalogue.h"
#include "cli/output_filter.h"
#include "engine/hit_walk.h"
#include "engine/search_run.h"
#include "text/cp850.h"

namespace {

// Each hit's path as soon as the walk finds it, or its line where it has
// none, in UTF-8 as the listing spells it; the walk stops after the last
// hit the search counted, or when the output is closed.
class PathPrinter : public WalkSink {
public:
    PathPrinter(std::string medium, RecordOutput& output, uint64_t hits)
        : medium_(std::move(medium)), output_(output), left_(hits) {}
    void path(const HitPath& hit, uint64_t) override {
        if (left_ > 0) --left_;
        if (open_) open_ = output_.line(medium_, hit.text);
    }
    bool enough() const override { return !open_ || left_ == 0; }

private:
    std::string medium_;
    RecordOutput& output_;
    uint64_t left_;
    bool open_ = true;
};

bool print_paths(const std::string& archive, const ArchiveScan& scan, const std::string& keyword, RecordOutput& output,
                 FILE* err) {
    PathPrinter printer(medium_name(archive), output, static_cast<uint64_t>(scan.count));
    HitWalk walk(archive, scan.stamp, keyword, true, HitWalk::Spelling::utf8);
    const WalkEnd end = walk.run(printer);
    if (end != WalkEnd::done) {
        std::fprintf(err, "ombrev: %s: %s\n", shown_safely(archive).c_str(),
                     end == WalkEnd::changed ? "the archive changed during the search" : "cannot read the archive");
        return false;
    }
    return true;
}

}   // namespace

Result<std::string, std::string> keyword_from_argument(const std::string& argument) {
    using Keyword = Result<std::string, std::string>;
    std::string keyword = typed_to_cp850(argument);
    if (keyword != utf8_to_cp850(argument)) {
        return Keyword::failed("the keyword holds a character that code page 850 lacks, or bytes that are not UTF-8");
    }
    for (const char c : keyword) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '\\') {
            return Keyword::failed("the keyword cannot hold a backslash or a control character");
        }
    }
    if (keyword.size() > KEYWORD_MAX) keyword.resize(KEYWORD_MAX);
    if (keyword.empty()) return Keyword::failed("the keyword is empty");
    return keyword;
}

int command_search(const std::string& word, SearchOutput how, FILE* out, FILE* err) {
    const Result<std::string, std::string> keyword = keyword_from_argument(word);
    if (!keyword.ok()) {
        std::fprintf(err, "ombrev: %s\n", keyword.why().c_str());
        return 2;
    }
    ScanSink quiet;
    SearchRun run(catalogue_archives(), keyword.value(), quiet);
    RecordOutput output(out, err, how.null_ended);
    bool found = false;
    bool trouble = false;
    while (const std::optional<ArchiveFound> archive = run.find_in()) {
        const std::string& name = archive->archive.on_disk;
        const ArchiveScan& scan = archive->scan;
        if (!scan.opened) {
            std::fprintf(err, "ombrev: %s: cannot open the archive\n", shown_safely(name).c_str());
            trouble = true;
            continue;
        }
        if (!scan.read_whole) {   // what was found is only part of it
            std::fprintf(err, "ombrev: %s: the archive changed during the search\n", shown_safely(name).c_str());
            trouble = true;
            continue;
        }
        if (scan.count == 0) continue;
        found = true;
        if (how.count) {
            output.line(medium_name(name), std::to_string(scan.count));
        } else if (!print_paths(name, scan, keyword.value(), output, err)) {
            trouble = true;
        }
        if (!output.finish()) return 2;
    }
    if (!output.finish() || trouble) return 2;
    return found ? 0 : 1;
}
