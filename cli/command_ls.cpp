/*
 * Lists the catalogue's media, or the entries of one medium's folder, as records. command_ls
 * splits `where` with folder_names: no names means the catalogue's top, each medium printed with a
 * trailing /; otherwise the first name picks the archive through medium_archive and the rest are
 * the folder path given to FolderIndexes::list. RecordOutput writes each record, and its finish
 * decides between status 0 and 2.
 */
#include "cli/command_ls.h"

#include <vector>

#include "cli/catalogue.h"
#include "cli/output_filter.h"
#include "engine/folder_index.h"
#include "platform/files.h"

// The first archive whose medium name matches; it is moved out of the temporary list
// catalogue_archives returns.
std::optional<ListedArchive> medium_archive(const std::string& medium) {
    for (ListedArchive& archive : catalogue_archives()) {
        if (medium_name(archive.on_disk) == medium) return std::move(archive);
    }
    return std::nullopt;
}

int command_ls(const std::string& where, bool null_ended, FILE* out, FILE* err) {
    std::vector<std::string> names = folder_names(where);
    RecordOutput output(out, err, null_ended);
    if (names.empty()) {   // the catalogue's top: its media
        for (const ListedArchive& archive : catalogue_archives()) {
            // A refused record stops the listing; finish then gives the status.
            if (!output.record(medium_name(archive.on_disk) + "/")) break;
        }
        return output.finish() ? 0 : 2;
    }
    const std::optional<ListedArchive> archive = medium_archive(names.front());
    if (!archive) {
        write_text(err, "ombrev: no medium " + shown_safely(names.front()) + " in the catalogue\n");
        return 1;
    }
    // With the medium's name dropped, names is the path inside the medium; empty, it lists the
    // medium's top.
    names.erase(names.begin());
    FolderIndexes indexes(FolderIndex::Spelling::utf8);
    const Result<FolderListing, IndexTrouble> listed = indexes.list(archive->on_disk, names);
    if (!listed.ok()) {
        write_text(err, "ombrev: " + shown_safely(archive->on_disk) + ": " +
                            (listed.why() == IndexTrouble::changed ? "the archive changed while it was read"
                                                                   : "cannot read the archive") +
                            "\n");
        return 2;
    }
    // A missing folder is status 1, like a missing medium, while an unreadable archive was status
    // 2.
    if (!listed.value().exists) {
        write_text(err, "ombrev: no folder " + shown_safely(where) + " in the medium " +
                            shown_safely(medium_name(archive->on_disk)) + "\n");
        return 1;
    }
    for (const FolderEntry& entry : listed.value().entries) {
        if (!output.record(entry.folder ? entry.name + "/" : entry.name)) break;
    }
    return output.finish() ? 0 : 2;
}
