/*
 * Decides where the catalogue folder is and, when it is made new, fills it with the sample
 * archives. find_catalogue picks the folder. make_folders creates each missing level, and
 * remove_made_folders undoes them innermost first. samples_folder and copy_samples bring in the
 * sorted .txt samples. new_catalogue_note writes what the user reads, with every name quoted for
 * the user's shell.
 */
#include "cli/catalogue.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "cli/output_filter.h"
#include "platform/files.h"
#include "platform/program.h"

#ifndef OMBREV_SAMPLES_DIR
#error "OMBREV_SAMPLES_DIR comes from the build: where the sample archives are installed"
#endif

namespace {

// An unset variable and one set to the empty string count alike as not set.
bool set(const char* value) { return value != nullptr && *value != '\0'; }

bool is_control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; }

// A name as the user's shell reads it back; what must not reach the
// terminal (a control or format character, a byte that is not UTF-8) shows
// as '?', as on the command line's output.
std::string shell_quoted(const std::string& text) { return quoted_for_shell(shown_safely(text)); }

// The sample archives' names in the folder, sorted: its regular files
// ending in ".txt" whose names hold no control byte.
std::vector<std::string> sample_names(const std::string& samples) {
    std::vector<std::string> names;
    std::error_code error;
    // A listing error ends the loop quietly: the names found before it are still returned, and a
    // folder that cannot be opened gives none.
    for (std::filesystem::directory_iterator entry(samples, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // The size test refuses a file named just ".txt", which would leave medium_name an empty
        // name.
        if (entry->is_regular_file(error) && name.size() > 4 && name.ends_with(".txt") &&
            std::none_of(name.begin(), name.end(), is_control)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

}   // namespace

Result<Catalogue, std::string> find_catalogue(const std::optional<std::string>& option,
                                              const std::string& catalogue_variable, const PathAnswer& data_folder) {
    using Found = Result<Catalogue, std::string>;
    // -C comes first, then the variable, then the data folder. "-C /x" wins even when
    // OMBREV_CATALOGUE is set, and only -C marks the folder as given.
    if (option) return Catalogue{*option, true};
    if (!catalogue_variable.empty()) return Catalogue{catalogue_variable, false};
    if (!data_folder.path.empty()) return Catalogue{data_folder.path + PATH_SEPARATOR + "ombrev", false};
    return Found::failed("no catalogue folder: " + data_folder.why + "; give one with -C or OMBREV_CATALOGUE");
}

Result<std::vector<std::string>, std::string> make_folders(const std::string& folder) {
    std::vector<std::string> made;
    // Each leading part of the path after its root in turn, the whole path last.
    const size_t root = root_length(folder);
    // With a root of length 1, "/a//b" is handled like this. end stops at 2 and makes "/a", then
    // at 5 and makes the whole path. It skips 3 because the byte before is a separator, so a
    // doubled or trailing separator never yields an extra part.
    for (size_t end = root; end <= folder.size(); ++end) {
        const bool part_ends = end == folder.size() || is_path_separator(folder[end]);
        if (!part_ends || end == root || is_path_separator(folder[end - 1])) continue;
        const std::string part = folder.substr(0, end);
        const MadeFolder folder_made = make_folder(part);
        // Any outcome other than made or failed is neither recorded nor refused, so an existing
        // folder is never removed on undo.
        if (folder_made.outcome == FolderMade::made) {
            made.push_back(part);
        } else if (folder_made.outcome == FolderMade::failed) {
            const std::string why = "cannot make the catalogue folder " + part + ": " + folder_made.why;
            remove_made_folders(made);
            return Result<std::vector<std::string>, std::string>::failed(why);
        }
    }
    return made;
}

void remove_made_folders(const std::vector<std::string>& made) {
    // Going in reverse removes the innermost first, so each outer folder may be empty by the time
    // its turn comes.
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder) remove_folder(*folder);
}

std::string samples_folder(const char* samples_variable) {
    return set(samples_variable) ? samples_variable : installed_samples(OMBREV_SAMPLES_DIR);
}

std::vector<std::string> copy_samples(const std::string& samples, const std::string& folder, FILE* err) {
    std::vector<std::string> copied;
    for (const std::string& name : sample_names(samples)) {
        const std::string target = folder + "/" + name;
        std::error_code error;
        // With an error code, copy_file does not throw, and with default options it refuses to
        // overwrite an existing target.
        if (std::filesystem::copy_file(samples + "/" + name, target, error)) {
            copied.push_back(name);
            continue;
        }
        write_text(err, "ombrev: cannot copy the sample archive " + shell_quoted(name) + ": " + error.message() + "\n");
        // The folder was made empty just now: a file of that name is a copy cut short.
        if (error != std::errc::file_exists) std::filesystem::remove(target, error);
    }
    return copied;
}

std::string new_catalogue_note(const std::string& folder, const std::string& samples,
                               const std::vector<std::string>& copied) {
    std::string note = "New catalogue folder: " + shell_quoted(folder) + "\n";
    if (copied.empty()) {
        return note + "No sample archives were found in " + shell_quoted(samples) +
               ": create an archive from the main menu (\\ at the prompt).\n";
    }
    std::string names;
    for (const std::string& name : copied) names += " " + shell_quoted(name);
    return note + "It holds sample archives to try a search on (type musica, for example):\n   " + names +
           "\nRemove them when you no longer need them:\n    " + SYSTEM_WORDS.enter_folder + " " +
           shell_quoted(folder) + " && " + SYSTEM_WORDS.remove_files + names + "\n";
}

// The last four bytes are cut whatever they are, so "music.txt" gives "music".
std::string medium_name(const std::string& on_disk) { return on_disk.substr(0, on_disk.size() - 4); }
