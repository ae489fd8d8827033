/*
 * Updates one medium of the catalogue. It checks the name, picks the folder to capture from (the
 * one given in the work, or else where the medium's record says it lies now) and enters that
 * folder. It then captures with comparison against the archive NAME.txt, enters the catalogue
 * again, and turns the capture's result into a MediumUpdate. The current folder is state shared
 * through change_folder: after the medium's folder has been entered, every path back out first
 * tries to re-enter the catalogue.
 */
#include "engine/update_media.h"

#include <algorithm>
#include <optional>

#include "engine/capture_archive.h"
#include "engine/medium_name.h"
#include "platform/folders.h"
#include "platform/locked_file.h"
#include "platform/volume.h"
#include "text/cp850.h"
#include "text/progress_sink.h"

namespace {

// Only the end is set; every other field keeps its default, so fault reads bad_name and changes is
// empty.
MediumUpdate ended(UpdateEnd end) {
    MediumUpdate update;
    update.end = end;
    return update;
}

MediumUpdate failed(UpdateFault fault) {
    MediumUpdate update = ended(UpdateEnd::failed);
    update.fault = fault;
    return update;
}

bool valid_name(const std::string& name) {
    // The length is measured on the code page 850 form, one byte per character, so a UTF-8 name
    // with accented letters longer than NAME_LENGTH bytes can still pass.
    return !name.empty() && typable_in_name(name) && typed_to_cp850(name).size() <= NAME_LENGTH;
}

// The folder to capture the medium from, or how the update ends without one.
Result<std::string, MediumUpdate> folder_of(const std::string& catalogue, const std::string& name,
                                            const UpdateWork& work) {
    // A folder given in the work wins without the record being read, so no_record cannot arise
    // then.
    if (!work.folder.empty()) return work.folder;
    const std::optional<MediumRecord> record = read_record(catalogue, name);
    if (!record) return Result<std::string, MediumUpdate>::failed(failed(UpdateFault::no_record));
    std::string folder = medium_folder(*record);
    // An empty folder from medium_folder means the medium is not connected, which ends the update
    // without counting as failed.
    if (folder.empty()) return Result<std::string, MediumUpdate>::failed(ended(UpdateEnd::not_connected));
    return folder;
}

// The capture's end, told as the update's.
MediumUpdate captured_update(const Result<CaptureReport, CaptureFailure>& captured, const UpdateWork& work) {
    if (!captured.ok()) {
        // A failed capture after the sink asked to stop counts as stopped, whatever failure it
        // reports.
        if (work.progress && work.progress->stop_asked()) return ended(UpdateEnd::stopped);
        MediumUpdate update = failed(UpdateFault::capture);
        update.capture_failure = captured.why().why;
        return update;
    }
    const CaptureReport& report = captured.value();
    MediumUpdate update;
    // No changes in the report means no comparison could be made, yet unreadable_folders and
    // recorded are still copied below.
    if (!report.changes) update = failed(UpdateFault::cannot_compare);
    if (report.changes) update.changes = *report.changes;
    update.unreadable_folders = report.unreadable_folders;
    update.recorded = report.recorded;
    return update;
}

}   // namespace

std::string medium_folder(const MediumRecord& record) {
    // A recorded volume identity is looked for wherever it is mounted now; the recorded folder is
    // then not consulted.
    if (!record.volume.id.empty()) return folder_on_volume(record.volume.id, record.volume.inside);
    if (path_kind(record.folder) != PathKind::folder || !volume_of(record.folder).id.empty()) return {};
    return record.folder;
}

std::vector<std::string> recorded_media(const std::string& catalogue) {
    std::vector<std::string> media;
    for (const std::string& name : names_in_folder(catalogue)) {
        const std::optional<std::string> medium = record_medium(name);
        // Only a record whose archive NAME.txt is a regular file in the catalogue counts.
        if (medium && path_kind(catalogue + "/" + *medium + ".txt") == PathKind::regular) media.push_back(*medium);
    }
    std::sort(media.begin(), media.end());
    return media;
}

MediumUpdate update_medium(const Shell& shell, const std::string& catalogue, const std::string& name,
                           const UpdateWork& work) {
    // The name is checked before any folder is entered, so a bad name leaves the current folder
    // untouched.
    if (!valid_name(name)) return failed(UpdateFault::bad_name);
    const Result<std::string, MediumUpdate> folder = folder_of(catalogue, name, work);
    if (!folder.ok()) return folder.why();
    // When entering fails, the current folder is still the catalogue, so nothing needs restoring.
    if (const Refusal entered = change_folder(folder.value()); !entered.done()) {
        MediumUpdate update = failed(UpdateFault::cannot_enter);
        update.folder = folder.value();
        update.why = entered.why;
        return update;
    }
    CaptureWork capture;
    capture.progress = work.progress;
    // Comparison is always asked for, which is what makes cannot_compare reachable.
    capture.compare = true;
    capture.changes = work.changes;
    capture.save = work.save;
    const Result<CaptureReport, CaptureFailure> captured =
        capture_archive(shell, typed_to_cp850(name) + ".txt", catalogue, capture);
    // A failed return discards the capture's outcome, even a finished save.
    if (!change_folder(catalogue).done()) return failed(UpdateFault::cannot_return);
    MediumUpdate update = captured_update(captured, work);
    update.folder = folder.value();
    return update;
}
