// Keeping the catalogue current: a medium with a record found where it lies
// now, captured again, compared with its archive and, when asked, saved in
// its place as a new archive is. The command line's --update and --changes
// and the menu's update screen both run it.
#pragma once
#include <string>
#include <vector>

#include "engine/archive_format.h"
#include "engine/listing_changes.h"
#include "engine/medium_record.h"

class ProgressSink;
class Shell;

// Where the medium of the record lies now: its file system found by
// identity wherever it is mounted; without one, the folder recorded, unless
// that now lies on a file system with an identity (another medium mounted
// there). Empty when it is not connected.
std::string medium_folder(const MediumRecord& record);

// Every medium of the catalogue that has an archive and a record, by name
// (UTF-8), sorted; a record whose archive was removed brings nothing back.
std::vector<std::string> recorded_media(const std::string& catalogue);

// What one update asks for besides the capture.
struct UpdateWork {
    std::string folder;                 // the folder to capture from (a full path); empty: where the record says
    bool save = true;                   // false: compare only, nothing written
    ProgressSink* progress = nullptr;   // told each line captured; may ask the capture to stop
    ChangeSink* changes = nullptr;      // told each entry added or removed, when given
};

enum class UpdateEnd {
    done,            // captured and compared (and saved, when asked)
    not_connected,   // its record names no folder that is there now
    failed,          // see UpdateFault
    stopped,         // the progress sink asked the capture to stop: nothing saved
};

enum class UpdateFault {
    bad_name,         // the name breaks the rules of a medium's name
    no_record,        // no folder given and no record of its medium
    cannot_enter,     // the folder cannot be entered (`why` tells the system's reason)
    cannot_return,    // the catalogue folder cannot be entered again afterwards
    capture,          // the capture or its save failed (`capture_failure`)
    cannot_compare,   // the archive could not be read to compare it with the capture
};

// How one medium's update ended.
struct MediumUpdate {
    UpdateEnd end = UpdateEnd::done;
    UpdateFault fault = UpdateFault::bad_name;                     // when failed
    ArchiveFailure capture_failure = ArchiveFailure::no_capture;   // when the capture failed
    std::string folder;                                            // the folder captured, or that could not be entered
    std::string why;                                               // the system's reason a folder could not be entered
    Changes changes;                                               // when done: entries added and removed
    int unreadable_folders = 0;   // once captured: folders that stand empty in the capture
    bool recorded = false;        // when done and saved: the record saved beside the archive
};

// Updates the medium `name` (UTF-8, its archive NAME.txt) of `catalogue`
// (the current folder, where it is back afterwards).
MediumUpdate update_medium(const Shell& shell, const std::string& catalogue, const std::string& name,
                           const UpdateWork& work);
