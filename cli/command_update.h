// Keeping the catalogue current from the command line: --update captures
// media again where their records say they lie now, --changes tells what
// changed on one without saving anything.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct UpdateRequest {
    std::vector<std::string> names;   // none: every medium of the catalogue that has a record
    std::string folder;               // the folder to capture NAME from (a full path); empty: the record's
    bool save = true;                 // false for --changes alone
    bool list_changes = false;        // "+ PATH" and "- PATH" for each entry added or removed
};

// In the current folder (the catalogue): finds each medium by its record
// (its file system by identity wherever it is mounted now, else the folder
// recorded when no identity was), captures it, compares the capture with
// the archive and, when saving, replaces the archive as --archive does.
// Prints "NAME: +A -R" for each medium updated and "NAME: not connected"
// for each that is not found. Returns 0 when every named medium (or, with
// no names, at least one) was done, 1 when a named one (or every one) was
// not connected, 2 on an error.
int command_update(const UpdateRequest& request, FILE* out, FILE* err);
