#include "engine/archive_writer.h"

#include <csignal>
#include <cstring>

#include "engine/medium_name.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "text/cp850.h"

namespace {

// The temporary file's path while it exists, at file level for
// pending_archive_remove, which the abnormal end's signal handler
// (ending/ending.h, registered by main with at_abnormal_end) calls: a fixed
// buffer, so that removing it needs no allocation. A longer path than this
// could not be opened anyway.
char pending_path[4096];
volatile std::sig_atomic_t pending = 0;

constexpr int NAME_ATTEMPTS = 100;

bool all_digits(const std::string& text, size_t from, size_t to) {
    if (from >= to) return false;
    for (size_t i = from; i < to; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// ".NAME.txt.PID.N.tmp", as ArchiveWriter names its temporary files, for a
// NAME that the menu accepts.
bool is_partial_archive_name(const std::string& name) {
    const std::string tail = ".tmp";
    if (name.size() < 1 + 4 + 4 + 4 || name[0] != '.' ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
        return false;
    }
    const size_t attempt_end = name.size() - tail.size();
    const size_t attempt_dot = name.rfind('.', attempt_end - 1);
    if (attempt_dot == std::string::npos || !all_digits(name, attempt_dot + 1, attempt_end)) return false;
    const size_t pid_dot = name.rfind('.', attempt_dot - 1);
    if (pid_dot == std::string::npos || pid_dot < 5 || !all_digits(name, pid_dot + 1, attempt_dot)) return false;
    if (attempt_end - attempt_dot - 1 > 2) return false;   // fewer than NAME_ATTEMPTS
    const std::string medium = name.substr(1, pid_dot - 5);
    return name.compare(pid_dot - 4, 4, ".txt") == 0 && !medium.empty() &&
           typed_to_cp850(medium).size() <= NAME_LENGTH && typable_in_name(medium);
}

}   // namespace

ArchiveWriter::ArchiveWriter(const std::string& folder, const std::string& file_name)
    : path_(folder + "/" + file_name) {
    if (folder.empty() || file_name.empty() || !earlier_file(path_).replaceable) return;
    const std::string stem = folder + "/." + file_name + "." + std::to_string(process_id()) + ".";
    for (int attempt = 0; attempt < NAME_ATTEMPTS && !file_.is_open(); ++attempt) {
        const std::string candidate = stem + std::to_string(attempt) + ".tmp";
        if (candidate.size() >= sizeof pending_path) return;
        if (create_temporary(candidate) == LockedFile::Created::failed) return;
    }
}

// Creates and locks the temporary file. Between the creation and the lock
// another program's clean-up may take the unlocked file for a leftover and
// remove it: then the name is given up and the next is tried.
LockedFile::Created ArchiveWriter::create_temporary(const std::string& candidate) {
    const SignalsHeld held;
    const LockedFile::Created created = file_.create(candidate);
    if (created != LockedFile::Created::created) return created;
    temporary_ = candidate;
    std::memcpy(pending_path, candidate.c_str(), candidate.size() + 1);
    pending = 1;
    return created;
}

ArchiveWriter::~ArchiveWriter() { discard(); }

bool ArchiveWriter::write(const char* data, size_t size) { return file_.write(data, size); }

bool ArchiveWriter::commit() {
    if (!file_.is_open()) return false;
    const EarlierFile earlier = earlier_file(path_);
    // `pending` is cleared when an abnormal end removed the temporary file:
    // on Windows that file lingers while it is open, and must not be put in
    // the archive's place.
    if (!pending || !earlier.replaceable || !file_.finish(earlier)) {
        discard();
        return false;
    }
    const SignalsHeld held;
    if (!rename_replacing(temporary_, path_).done()) {
        discard();
        return false;
    }
    file_.close();
    temporary_.clear();
    pending = 0;
    return true;
}

void ArchiveWriter::discard() {
    file_.close();
    if (temporary_.empty()) return;
    const SignalsHeld held;
    remove_file_at_once(temporary_.c_str());
    temporary_.clear();
    pending = 0;
}

void pending_archive_remove() {
    if (pending) remove_file_at_once(pending_path);
    pending = 0;
}

void prepare_archive_writing(const std::string& folder) {
    let_size_limit_fail_writes();
    for (const std::string& name : names_in_folder(folder)) {
        if (is_partial_archive_name(name)) remove_if_abandoned(folder + "/" + name);
    }
}
