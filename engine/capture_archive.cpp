#include "engine/capture_archive.h"

#include "platform/folders.h"
#include "shell/drive_c.h"
#include "shell/shell.h"
#include "text/cp850.h"

namespace {

const char* const CAPTURE = "c:/temp.obv";

}   // namespace

int check_char(char ch) {
    for (char rejected : {' ', '\\', '/', '*', ':', '?', '<', '>', '"', '|', '.'}) {
        if (ch == rejected) return 0;
    }
    return 1;
}

bool typable_in_name(const std::string& utf8) {
    const std::string name = typed_to_cp850(utf8);
    if (name != utf8_to_cp850(utf8)) return false;   // a character left out
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || !check_char(c)) return false;
    }
    return true;
}

Result<CaptureReport, CaptureFailure> capture_archive(const std::string& file_name, const std::string& catalogue) {
    const ShellReply captured = shell_system(std::string("tree /f /a > ") + CAPTURE);
    CaptureReport report{captured.unreadable_folders, captured.messages};
    const std::string capture = drive_c_path(CAPTURE);
    // A capture cut short is left empty by the interpreter: nothing to save.
    // One never made at all is a capture that cannot be opened.
    const Result<Done, ArchiveFailure> saved = captured.written || path_kind(capture) == PathKind::missing
                                                   ? archive_from_capture(capture, catalogue, cp850_to_utf8(file_name))
                                                   : Result<Done, ArchiveFailure>::failed(ArchiveFailure::no_archive);
    if (saved.ok() || saved.why() != ArchiveFailure::no_capture) {
        report.messages += shell_system("del c:\\temp.obv").messages;
    }
    if (!saved.ok()) return Result<CaptureReport, CaptureFailure>::failed(CaptureFailure{saved.why(), report.messages});
    return report;
}
