// The reader of listings on arbitrary bytes, in small blocks, against a
// line-by-line reference made from the whole input at once: the same text
// and shape wherever the blocks end, the same count, matched lines and
// offsets from the scan, and for every hit the reference line's path (or
// the line itself, where it has none) from the walk through the file. The
// original spelling beside the text is the same wherever the blocks end
// too, and reads as the text, character for byte; the paths looked up
// during the scan are the walk's.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/archive_file.h"
#include "engine/archive_scan.h"
#include "engine/hit_lookup.h"
#include "fuzz/fuzz_file.h"
#include "listings/listing_paths.h"
#include "listings/listing_reader.h"
#include "tests/engine/scan_reference.h"
#include "tests/engine/walked_paths.h"
#include "text/cp850.h"

namespace {

struct Read {
    std::string text;
    std::string original;
    ListingShape shape = ListingShape::ascii_tree;
    ListingEncoding encoding = ListingEncoding::cp850;
};

Read read_all(size_t block) {
    InputFile file(fuzz_file_path());
    ListingReader reader(block, true);
    Read read;
    for (;;) {
        const Result<ListingBlock, ListingReadFailed> next = reader.next(file);
        if (!next.ok()) std::abort();
        const ListingBlock& b = next.value();
        if (b.at != read.text.size()) std::abort();
        if (b.begin == b.end) break;
        read.text.append(b.begin, b.end);
        if ((b.original != nullptr) != reader.spelled()) std::abort();
        if (b.original) read.original.append(b.original, b.original_end);
    }
    // The encoding as told in the end: a listing all ASCII at the first
    // look is told where its first other byte is, and spelled as it turns
    // out to be.
    read.encoding = reader.encoding();
    read.shape = reader.shape();
    return read;
}

// The reference: each line's path (a last line without its line end too),
// or the line as shown, by the offset at which the line begins.
std::map<uint64_t, std::string> paths_of(const Read& read) {
    ListingPaths paths(read.shape);
    std::map<uint64_t, std::string> out;
    for (size_t start = 0; start < read.text.size();) {
        const size_t lf = std::min(read.text.find('\n', start), read.text.size());
        std::string_view line(read.text.data() + start, lf - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const LineKind kind = paths.read(ListingLine{line});
        const bool has_path = kind == LineKind::root || kind == LineKind::folder || kind == LineKind::file;
        out[start] = has_path ? paths.path() : shown_line(ListingLine{line});
        start = lf + 1;
    }
    return out;
}

struct Scanned {
    ArchiveScan scan;
    MatchedLines matched;
};

Scanned scan(size_t block, const std::string& word) {
    ArchiveFile file(fuzz_file_path());
    ArchiveScanner scanner(block);
    Scanned scanned;
    scanned.scan = scanner.scan(file, SearchWord(word), nullptr, &scanned.matched);
    return scanned;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t block = 1 + data[0] % 64;
    const std::string word(1 + data[1] % 3, static_cast<char>('a' + data[1] % 4));
    if (data[0] & 0x80) {
        // Behind more ASCII lines than the reader's first look takes, so
        // that the encoding is told where the input's first other byte is.
        std::string padded;
        while (padded.size() <= 64 * 1024) padded += "./x\n";
        padded.append(reinterpret_cast<const char*>(data + 2), size - 2);
        write_fuzz_file(reinterpret_cast<const uint8_t*>(padded.data()), padded.size());
    } else {
        write_fuzz_file(data + 2, size - 2);
    }

    const Read whole = read_all(1 << 20);
    const Read blocks = read_all(block);
    if (whole.text != blocks.text || whole.shape != blocks.shape || whole.original != blocks.original) std::abort();
    if (!whole.original.empty() && utf8_to_cp850(whole.original) != whole.text) std::abort();

    const Scanned one = scan(1 << 20, word);
    const Scanned many = scan(block, word);
    if (one.scan.count != many.scan.count || one.matched.lines != many.matched.lines ||
        one.matched.offsets != many.matched.offsets)
        std::abort();
    // The walk through the file finds the scan's hits and the paths that
    // the reference gives them.
    const std::map<uint64_t, std::string> reference = paths_of(whole);
    const WalkedPaths found = walked_paths(fuzz_file_path(), many.scan.stamp, word);
    if (found.end != WalkEnd::done || found.paths.size() != many.matched.offsets.size()) std::abort();
    for (const uint64_t offset : many.matched.offsets) {
        const auto line = reference.find(offset);
        const auto hit = found.paths.find(offset);
        if (line == reference.end() || hit == found.paths.end() || line->second != hit->second.text) std::abort();
    }
    // Spelled in UTF-8, the same hits; a path or line without control bytes
    // reads as the reference's text again (a code page 850 listing's is
    // converted, each byte to its character).
    const WalkedPaths spelled = walked_paths(fuzz_file_path(), many.scan.stamp, word, {}, HitWalk::Spelling::utf8);
    if (spelled.end != WalkEnd::done || spelled.paths.size() != found.paths.size()) std::abort();
    for (const auto& [offset, hit] : spelled.paths) {
        const HitPath& walked = found.paths.at(offset);
        if (hit.has_path != walked.has_path) std::abort();
        if (whole.encoding == ListingEncoding::cp850 && hit.text != cp850_to_utf8(walked.text)) std::abort();
        const bool plain = std::none_of(walked.text.begin(), walked.text.end(),
                                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
        if (plain && utf8_to_cp850(hit.text) != walked.text) std::abort();
    }
    // Looked up during a scan in small blocks, each hit handed on has the
    // walk's path, in order; all of them when the lookups went through.
    std::map<uint64_t, HitPath> looked_paths;
    walked_paths_detail::EveryPath every(looked_paths);
    LookupsInScan lookups(every);
    ArchiveFile file(fuzz_file_path());
    ArchiveScanner scanner(block);
    const std::optional<LookedUp> looked = lookups.finish(scanner.scan(file, SearchWord(word), nullptr, &lookups));
    if (!looked) return 0;
    if (looked_paths.size() != looked->handed || (looked->finished && looked->handed != spelled.paths.size()))
        std::abort();
    auto walked = spelled.paths.begin();
    for (const auto& [offset, hit] : looked_paths) {
        if (walked == spelled.paths.end() || walked->first != offset || walked->second.text != hit.text) std::abort();
        ++walked;
    }
    return 0;
}
