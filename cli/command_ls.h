// A folder of a medium listed from the command line, without the screen.
#pragma once
#include <cstdio>
#include <optional>
#include <string>

#include "engine/search_run.h"

// The archive of the catalogue (the current folder) whose medium has this
// name, the archive's name without ".txt"; none when there is none.
std::optional<ListedArchive> medium_archive(const std::string& medium);

// Prints the entries of MEDIUM[/FOLDER] (UTF-8, "/" or "\" between the
// names), one record each, a folder's name ended by "/", in the listing's
// order and as it spells them, filtered as --search's records are, each
// ended by a NUL with `null_ended`. Returns 0 when the folder exists, 1
// when the medium or the folder does not (a message names it), 2 on an
// error. An empty path (or "/") lists the media, each as a folder.
int command_ls(const std::string& where, bool null_ended, FILE* out, FILE* err);
