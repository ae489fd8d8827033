#include "engine/capture_archive.h"

#include <chrono>

#include "engine/medium_record.h"
#include "platform/folders.h"
#include "shell/shell.h"
#include "text/cp850.h"

namespace {

const char* const CAPTURE = "c:/temp.obv";

// A capture cut short is left empty by the interpreter: nothing to save.
// One never made at all is a capture that cannot be opened.
std::optional<ArchiveFailure> unusable(const ShellReply& captured, const std::string& capture) {
    if (path_kind(capture) == PathKind::missing) return ArchiveFailure::no_capture;
    if (!captured.written) return ArchiveFailure::no_archive;
    return std::nullopt;
}

// Saves the capture as the archive, then the record of the folder it was
// made from: whether the record was saved too.
Result<bool, ArchiveFailure> save(const std::string& capture, const std::string& catalogue, const std::string& archive,
                                  const MediumRecord& record) {
    const Result<Done, ArchiveFailure> saved = archive_from_capture(capture, catalogue, archive);
    if (!saved.ok()) return Result<bool, ArchiveFailure>::failed(saved.why());
    const std::string medium = archive.substr(0, archive.size() - 4);
    return !record.folder.empty() && write_record(catalogue, medium, record);
}

}   // namespace

Result<CaptureReport, CaptureFailure> capture_archive(const Shell& shell, const std::string& file_name,
                                                      const std::string& catalogue, const CaptureWork& work) {
    // Where the folder lies is asked before the capture starts, while
    // nothing else is being told (wine tells on standard error of a drive
    // whose volume it cannot read).
    const MediumRecord record =
        work.save ? record_of(current_folder().path, std::chrono::system_clock::now()) : MediumRecord{};
    const ShellReply captured = shell.system(std::string("tree /f /a > ") + CAPTURE, work.progress);
    CaptureReport report{captured.unreadable_folders, captured.messages, std::nullopt, false};
    const std::string capture = shell.drive_c().path(CAPTURE);
    const std::string archive = cp850_to_utf8(file_name);
    std::optional<ArchiveFailure> failure = unusable(captured, capture);
    if (!failure && work.compare) {
        const Result<Changes, ChangesUnreadable> compared =
            compare_listings(catalogue + "/" + archive, capture, work.changes);
        if (compared.ok()) report.changes = compared.value();
    }
    if (!failure && work.save) {
        const Result<bool, ArchiveFailure> saved = save(capture, catalogue, archive, record);
        if (saved.ok()) report.recorded = saved.value();
        if (!saved.ok()) failure = saved.why();
    }
    if (failure != ArchiveFailure::no_capture) report.messages += shell.system("del c:\\temp.obv").messages;
    if (failure) return Result<CaptureReport, CaptureFailure>::failed(CaptureFailure{*failure, report.messages});
    return report;
}
