#include "cli/command_update.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "cli/command_archive.h"
#include "cli/output_filter.h"
#include "engine/archive_writer.h"
#include "engine/capture_archive.h"
#include "engine/listing_changes.h"
#include "engine/medium_record.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/locked_file.h"
#include "platform/volume.h"
#include "shell/drive_c.h"
#include "shell/shell.h"
#include "text/cp850.h"

namespace {

// Standard output, where a closed pipe ends the output quietly and any
// other failed write is told once.
class Lines : public ChangeSink {
public:
    Lines(FILE* out, FILE* err) : out_(out), err_(err) {}

    void change(char sign, const std::string& path) override { line(std::string(1, sign) + " " + shown_safely(path)); }
    void line(const std::string& text) {
        if (!failed_ && !write_text(out_, text + "\n")) give_up();
    }
    // False when what had to be written could not be, but for a reader
    // that has gone.
    bool finish() {
        if (!failed_ && std::fflush(out_) != 0) give_up();
        return !broken_;
    }

private:
    void give_up() {
        failed_ = true;
        if (reader_gone(errno)) return;
        write_text(err_, std::string("ombrev: cannot write to standard output: ") + std::strerror(errno) + "\n");
        broken_ = true;
    }

    FILE* out_;
    FILE* err_;
    bool failed_ = false;
    bool broken_ = false;
};

// Where the medium of the record lies now: its file system found by
// identity wherever it is mounted; without one, the folder recorded, unless
// that now lies on a file system with an identity (another medium mounted
// there). Empty when it is not connected.
std::string medium_folder(const MediumRecord& record) {
    if (!record.volume.id.empty()) return folder_on_volume(record.volume.id, record.volume.inside);
    if (path_kind(record.folder) != PathKind::folder || !volume_of(record.folder).id.empty()) return {};
    return record.folder;
}

// Every medium of the catalogue that has an archive and a record, by name
// (a record whose archive was removed brings nothing back).
std::vector<std::string> recorded_media(const std::string& catalogue) {
    std::vector<std::string> media;
    for (const std::string& name : names_in_folder(catalogue)) {
        const std::optional<std::string> medium = record_medium(name);
        if (medium && path_kind(catalogue + "/" + *medium + ".txt") == PathKind::regular) media.push_back(*medium);
    }
    std::sort(media.begin(), media.end());
    return media;
}

enum class Outcome { done, not_connected, failed };

struct Update {
    const UpdateRequest& request;
    const Shell& shell;
    std::string catalogue;
    Lines& lines;
    FILE* err;

    Outcome fail(const std::string& message) const {
        write_text(err, "ombrev: " + shown_safely(message) + "\n");
        return Outcome::failed;
    }

    // The folder to capture the medium from, or the outcome when there is none.
    Result<std::string, Outcome> folder_of(const std::string& name) const {
        if (!request.folder.empty()) return request.folder;
        const std::optional<MediumRecord> record = read_record(catalogue, name);
        if (!record) {
            return Result<std::string, Outcome>::failed(
                fail(name + " has no record of its medium; update it once from its folder: ombrev --update " + name +
                     " FOLDER"));
        }
        std::string folder = medium_folder(*record);
        if (folder.empty()) {
            if (request.save) {
                lines.line(shown_safely(name) + ": not connected");
            } else {
                write_text(err, "ombrev: " + shown_safely(name) + ": not connected\n");
            }
            return Result<std::string, Outcome>::failed(Outcome::not_connected);
        }
        return folder;
    }

    Outcome medium(const std::string& name) const {
        const Result<std::string, std::string> medium = archive_name(name);
        if (!medium.ok()) return fail(medium.why());
        const Result<std::string, Outcome> folder = folder_of(name);
        if (!folder.ok()) return folder.why();
        if (const Refusal entered = change_folder(folder.value()); !entered.done()) {
            return fail("cannot enter " + folder.value() + ": " + entered.why);
        }
        const std::string file_name = medium.value() + ".txt";
        CaptureWork work;
        work.compare = true;
        work.changes = request.list_changes ? &lines : nullptr;
        work.save = request.save;
        const Result<CaptureReport, CaptureFailure> captured =
            capture_with_progress(shell, file_name, catalogue, work, err);
        if (!change_folder(catalogue).done()) return fail("cannot go back to the catalogue folder " + catalogue);
        const std::string archive = cp850_to_utf8(file_name);
        if (!captured.ok()) return fail(archive + ": " + capture_failure(captured.why().why));
        const CaptureReport& report = captured.value();
        if (report.unreadable_folders > 0) {
            fail(archive + ": " + std::to_string(report.unreadable_folders) +
                 " folders could not be read: they stand empty in the capture");
        }
        if (!report.changes) return fail("cannot read " + archive + " to compare it with its medium");
        if (request.save) {
            lines.line(shown_safely(name) + ": +" + std::to_string(report.changes->added) + " -" +
                       std::to_string(report.changes->removed));
            if (!report.recorded) return fail(archive + " was saved, but the record of its medium could not be");
        }
        return Outcome::done;
    }
};

}   // namespace

int command_update(const UpdateRequest& request, FILE* out, FILE* err) {
    const PathAnswer cwd = current_folder();
    if (cwd.path.empty()) {
        write_text(err, "ombrev: cannot tell the catalogue folder: " + cwd.why + "\n");
        return 2;
    }
    const Result<DriveC, std::string> made = drive_c_create();
    if (!made.ok()) {
        write_text(err, "ombrev: " + shown_safely(made.why()) + "\n");
        return 2;
    }
    const Shell shell(made.value());
    prepare_archive_writing(cwd.path);
    Lines lines(out, err);
    const Update update{request, shell, cwd.path, lines, err};
    const std::vector<std::string> names = request.names.empty() ? recorded_media(cwd.path) : request.names;
    int done = 0;
    int not_connected = 0;
    bool failed = false;
    for (const std::string& name : names) {
        switch (update.medium(name)) {
        case Outcome::done:
            ++done;
            break;
        case Outcome::not_connected:
            ++not_connected;
            break;
        case Outcome::failed:
            failed = true;
            break;
        }
    }
    drive_c_remove();
    if (!lines.finish() || failed) return 2;
    if (request.names.empty()) return done > 0 ? 0 : 1;
    return not_connected > 0 ? 1 : 0;
}
