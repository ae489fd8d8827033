// Archive creation: the user picks a folder in the browser and names the
// medium; the folder's tree is captured and saved as NAME.txt in the
// catalogue folder (the current folder when the creation starts).
#pragma once
#include <cstddef>
#include <string>

#include "archives/archive_format.h"

// The creation's saved folder and capture command.
extern std::string progpath;
extern std::string command;
// The longest name of a medium, without ".txt".
constexpr size_t NAME_LENGTH = 8;

// Runs the whole creation; the current folder is the same afterwards.
void nuovo_archivio();

// The folder where the creation's browser opens: the one the program was
// started from, told once at start, before the program enters its catalogue
// folder. Until it is told, or when it has gone, the browser opens on the
// current folder.
void set_browser_start(const std::string& folder);

// 1 when the character may stand in an archive name, 0 when it may not.
int check_char(char ch);

// Captures the current folder's tree ("tree /f /a" into drive C:) and saves
// it as the archive `file_name` (code page 850, ".txt" included) in the
// catalogue folder; the capture is removed however it ends, and a capture
// that could not be written whole (a full disk) saves nothing. `unreadable`
// is then how many folders of the tree could not be read.
ArchiveResult capture_archive(const std::string& file_name, const std::string& catalogue, int& unreadable);
