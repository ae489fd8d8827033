// Archive creation: the user picks a folder in the browser and names the
// medium; the folder's tree is captured and saved as NAME.txt in the
// catalogue folder (the current folder when the creation starts).
#pragma once
#include <string>

class Shell;

// Runs the whole creation, with the browser opening on `browser_start` (the
// folder the program was started from; empty, or gone, for the current
// folder); the current folder is the same afterwards. `shell` carries out
// the listings and the capture.
void nuovo_archivio(const Shell& shell, const std::string& browser_start);
