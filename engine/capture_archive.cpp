#include "engine/capture_archive.h"

#include "platform/folders.h"
#include "shell/shell.h"
#include "text/cp850.h"

namespace {

const char* const CAPTURE = "c:/temp.obv";

}   // namespace

Result<CaptureReport, CaptureFailure> capture_archive(const Shell& shell, const std::string& file_name,
                                                      const std::string& catalogue, ProgressSink* progress) {
    const ShellReply captured = shell.system(std::string("tree /f /a > ") + CAPTURE, progress);
    CaptureReport report{captured.unreadable_folders, captured.messages};
    const std::string capture = shell.drive_c().path(CAPTURE);
    // A capture cut short is left empty by the interpreter: nothing to save.
    // One never made at all is a capture that cannot be opened.
    const Result<Done, ArchiveFailure> saved = captured.written || path_kind(capture) == PathKind::missing
                                                   ? archive_from_capture(capture, catalogue, cp850_to_utf8(file_name))
                                                   : Result<Done, ArchiveFailure>::failed(ArchiveFailure::no_archive);
    if (saved.ok() || saved.why() != ArchiveFailure::no_capture) {
        report.messages += shell.system("del c:\\temp.obv").messages;
    }
    if (!saved.ok()) return Result<CaptureReport, CaptureFailure>::failed(CaptureFailure{saved.why(), report.messages});
    return report;
}
