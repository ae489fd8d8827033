/*
 * Runs --update and --changes: for each medium named, or every medium with a record when none is,
 * it asks update_medium to capture and compare it, sorts the result into done, not connected or
 * failed, and turns the counts into the exit status. Lines carries change lines and summaries to
 * standard output and remembers whether a write failed; Update holds what every medium shares and
 * reports each failure on standard error. A drive C is made before the loop and removed after it,
 * and standard output is flushed only once the loop has ended.
 */
#include "cli/command_update.h"

#include <cerrno>
#include <cstring>

#include "cli/command_archive.h"
#include "cli/output_filter.h"
#include "engine/archive_writer.h"
#include "engine/listing_changes.h"
#include "engine/update_media.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "shell/drive_c.h"
#include "shell/shell.h"
#include "text/cp850.h"

namespace {

// Standard output, where a closed pipe ends the output quietly and any
// other failed write is told once.
class Lines : public ChangeSink {
public:
    Lines(FILE* out, FILE* err) : out_(out), err_(err) {}

    // Each entry added or removed arrives as its sign and path and is written "+ PATH" or "-
    // PATH", the path's control characters as '?'.
    void change(char sign, const std::string& path) override { line(std::string(1, sign) + " " + shown_safely(path)); }
    void line(const std::string& text) {
        // Once a write has failed every later line is dropped, so a failing output is reported at
        // most once.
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
        // A reader that has gone ends the output without a message and without marking it broken,
        // so finish still returns true.
        if (reader_gone(errno)) return;
        write_text(err_, std::string("ombrev: cannot write to standard output: ") + std::strerror(errno) + "\n");
        broken_ = true;
    }

    FILE* out_;
    FILE* err_;
    bool failed_ = false;
    bool broken_ = false;
};

// What one medium's update came to; command_update counts the first two, and any failure makes its
// exit status 2.
enum class Outcome { done, not_connected, failed };

// update_medium, its capture's progress on err as --archive shows it,
// blanked before anything else is written.
MediumUpdate update_with_progress(const Shell& shell, const std::string& catalogue, const std::string& name,
                                  UpdateWork work, FILE* err) {
    // The progress object lives on this frame, so work.progress points at it only for the length
    // of update_medium.
    CaptureProgress progress(err);
    work.progress = &progress;
    return update_medium(shell, catalogue, name, work);
}

// Holds references to the request, the shell and the line sink, so it must not outlive
// command_update's locals.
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

    Outcome not_connected(const std::string& name) const {
        // When saving, "not connected" stands among the "+A -R" summaries on standard output; with
        // --changes alone it goes to standard error, so standard output then holds change lines
        // only.
        if (request.save) {
            lines.line(shown_safely(name) + ": not connected");
        } else {
            write_text(err, "ombrev: " + shown_safely(name) + ": not connected\n");
        }
        return Outcome::not_connected;
    }

    // Why the update failed, told on standard error.
    Outcome failure(const std::string& name, const std::string& archive, const MediumUpdate& update) const {
        // bad_name, like any value this switch does not list, falls through to the message after
        // it; every other fault returns its own.
        switch (update.fault) {
        case UpdateFault::bad_name:
            break;
        case UpdateFault::no_record:
            return fail(name + " has no record of its medium; update it once from its folder: ombrev --update " + name +
                        " FOLDER");
        case UpdateFault::cannot_enter:
            return fail("cannot enter " + update.folder + ": " + update.why);
        case UpdateFault::cannot_return:
            return fail("cannot go back to the catalogue folder " + catalogue);
        case UpdateFault::capture:
            return fail(archive + ": " + capture_failure(update.capture_failure));
        case UpdateFault::cannot_compare:
            return fail("cannot read " + archive + " to compare it with its medium");
        }
        return fail(name + ": not a medium's name");
    }

    Outcome medium(const std::string& name) const {
        const Result<std::string, std::string> medium = archive_name(name);
        // A name archive_name refuses is reported before anything is captured.
        if (!medium.ok()) return fail(medium.why());
        UpdateWork work;
        work.folder = request.folder;
        work.save = request.save;
        work.changes = request.list_changes ? &lines : nullptr;
        const MediumUpdate update = update_with_progress(shell, catalogue, name, work, err);
        const std::string archive = cp850_to_utf8(medium.value() + ".txt");
        // Unreadable folders are told but do not decide the outcome, which still follows
        // update.end, so a medium can count as done after this message.
        if (update.unreadable_folders > 0) {
            fail(archive + ": " + std::to_string(update.unreadable_folders) +
                 " folders could not be read: they stand empty in the capture");
        }
        switch (update.end) {
        case UpdateEnd::not_connected:
            return not_connected(name);
        case UpdateEnd::failed:
            return failure(name, archive, update);
        case UpdateEnd::stopped:
            return fail(archive + ": the capture was stopped");
        case UpdateEnd::done:
            break;
        }
        // Only a saving update prints the summary; it is printed even when the record could not be
        // written, and the medium then counts as failed.
        if (request.save) {
            lines.line(shown_safely(name) + ": +" + std::to_string(update.changes.added) + " -" +
                       std::to_string(update.changes.removed));
            if (!update.recorded) return fail(archive + " was saved, but the record of its medium could not be");
        }
        return Outcome::done;
    }
};

}   // namespace

int command_update(const UpdateRequest& request, FILE* out, FILE* err) {
    const PathAnswer cwd = current_folder();
    // Without the current folder there is no catalogue, so nothing is tried.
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
    // Names given are taken as they are, each one updated in turn, duplicates included.
    const std::vector<std::string> names = request.names.empty() ? recorded_media(cwd.path) : request.names;
    int done = 0;
    int not_connected = 0;
    bool failed = false;
    for (const std::string& name : names) {
        // Every medium is tried even after one fails; a failure only sets the exit status.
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
    // Drive C is removed before the exit status is chosen, on every path once it was made.
    drive_c_remove();
    // Any failed write or medium gives 2; with no names, 0 when at least one was done, else 1;
    // with names, 1 when any was not connected, else 0: three names, two done and one not
    // connected, give 1.
    if (!lines.finish() || failed) return 2;
    if (request.names.empty()) return done > 0 ? 0 : 1;
    return not_connected > 0 ? 1 : 0;
}
