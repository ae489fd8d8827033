// The archive scan on arbitrary bytes and an arbitrary word, read in blocks
// of 1 to 64 bytes so that small inputs put lines, words and line ends
// across many block ends: its count and matched-lines text must be those of
// the plain line-by-line scan of the listing's text (decoded, for bytes that
// read as UTF-8), wherever the listing has the shape of tree /a; the other
// shapes are checked across block ends by fuzz_reader.
//
// Input: one byte for the block size, one for the word's length (0 to 15),
// the word, then the archive.
#include <cstdlib>
#include <string>

#include "engine/archive_scan.h"
#include "fuzz/fuzz_file.h"
#include "listings/listing_reader.h"
#include "tests/engine/scan_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t block = 1 + data[0] % 64;
    const size_t word_length = std::min<size_t>(data[1] % 16, size - 2);
    const std::string word(reinterpret_cast<const char*>(data) + 2, word_length);
    const std::string archive(reinterpret_cast<const char*>(data) + 2 + word_length, size - 2 - word_length);
    write_fuzz_file(reinterpret_cast<const uint8_t*>(archive.data()), archive.size());

    ArchiveScanner scanner(block);
    ArchiveFile file(fuzz_file_path());
    if (!file.is_open()) std::abort();
    const ArchiveScan scan = scanner.scan(file, SearchWord(word));
    InputFile whole(fuzz_file_path());
    ListingReader reader(archive.size() + 1);
    std::string text;
    for (;;) {
        const Result<ListingBlock, ListingReadFailed> next = reader.next(whole);
        if (!next.ok()) std::abort();
        if (next.value().begin == next.value().end) break;
        text.append(next.value().begin, next.value().end);
    }
    if (reader.shape() != ListingShape::ascii_tree) return 0;
    const ReferenceScan expected = reference_scan(text, word);
    if (scan.count != expected.count || scan.lines != expected.lines) std::abort();
    return 0;
}
