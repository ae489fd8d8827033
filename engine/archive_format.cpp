/*
 * Turns a "tree /f /a" capture into an archive: it opens the capture and the archive, checks that
 * the capture holds two whole lines, then copies what follows byte for byte and commits the
 * archive.
 */
#include "engine/archive_format.h"

#include <vector>

#include "engine/archive_writer.h"
#include "text/textfile.h"

namespace {

// The copy goes through one buffer of 1 MiB (1,048,576 bytes), allocated once per archive.
constexpr size_t COPY_BLOCK = 1 << 20;

// The rest of the capture, block by block.
bool copy_rest(TextReader& capture, ArchiveWriter& archive) {
    std::vector<char> block(COPY_BLOCK);
    for (;;) {
        const long got = capture.read_bytes(block.data(), block.size());
        if (got == 0) return true;
        if (got < 0 || !archive.write(block.data(), static_cast<size_t>(got))) return false;
    }
}

bool skip_line(TextReader& capture) {
    std::string line;
    bool ended = false;
    // A line counts as skipped only when its line feed was read, so a capture ending inside its
    // first or second line fails.
    return capture.next_line(line, ended) && ended;
}

}   // namespace

Result<Done, ArchiveFailure> archive_from_capture(const std::string& capture_path, const std::string& folder,
                                                  const std::string& file_name) {
    TextReader capture(capture_path);
    using Saved = Result<Done, ArchiveFailure>;
    if (!capture.is_open()) return Saved::failed(ArchiveFailure::no_capture);
    ArchiveWriter archive(folder, file_name);
    if (!archive.is_open()) return Saved::failed(ArchiveFailure::no_archive);
    if (!skip_line(capture)) return Saved::failed(ArchiveFailure::no_first_line);
    if (!skip_line(capture)) return Saved::failed(ArchiveFailure::no_second_line);
    // A read error, a short write or a failed commit all report no_archive.
    if (!copy_rest(capture, archive) || !archive.commit()) return Saved::failed(ArchiveFailure::no_archive);
    return Done{};
}
