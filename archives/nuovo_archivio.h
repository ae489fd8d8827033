// Archive creation: the user picks a folder in the browser and names the
// medium; the folder's tree is captured and saved as NAME.txt in the
// catalogue folder (the current folder when the creation starts).
#pragma once
#include <cstddef>
#include <string>

// The creation's saved folder.
extern std::string progpath;

// Runs the whole creation; the current folder is the same afterwards.
void nuovo_archivio();
