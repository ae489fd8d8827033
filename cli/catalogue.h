// Where the catalogue folder is, and the user's data folder that the first
// start of the screen makes and fills with the sample archives.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "text/result.h"

struct Catalogue {
    std::string folder;
    bool given = false;   // named with -C: it must exist
};

// The catalogue folder: -C DIR when given, else $OMBREV_CATALOGUE when it is
// not empty (its value is passed in, empty when unset), else "ombrev" in the
// user's data folder (platform/program.h's user_data_folder). Refused when
// there is none.
Result<Catalogue, std::string> find_catalogue(const std::optional<std::string>& option,
                                              const std::string& catalogue_variable, const PathAnswer& data_folder);

// Makes the folder and the missing folders above it, each for its user
// alone (mode 0700), as the XDG base directory rules ask of a data folder,
// and returns those it made, the outermost first. When one cannot be made,
// those made before it are removed again, and the reason told.
Result<std::vector<std::string>, std::string> make_folders(const std::string& folder);

// Removes the folders that make_folders made, the innermost first, each only
// while it is still empty.
void remove_made_folders(const std::vector<std::string>& made);

// The folder of the sample archives: $OMBREV_SAMPLES when it is set and not
// empty (`make run` points it at the source tree), else the installed ones.
std::string samples_folder(const char* samples_variable);

// Copies the sample archives (the .txt files of `samples`) into the new
// catalogue folder, in name order, and returns the names copied. A copy that
// fails is told on `err` and removed.
std::vector<std::string> copy_samples(const std::string& samples, const std::string& folder, FILE* err);

// What the user reads about a catalogue folder just made: where it is, the
// samples it holds and how to remove them (or that there were none).
std::string new_catalogue_note(const std::string& folder, const std::string& samples,
                               const std::vector<std::string>& copied);

// The medium's name: the archive's file name without its ".txt".
std::string medium_name(const std::string& on_disk);
