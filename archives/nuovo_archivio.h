// Archive creation: the user picks a folder in the browser and names the
// medium; the folder's tree is captured and saved as NAME.txt in the
// catalogue folder (the current folder when the creation starts).
#pragma once
#include <string>

#include "browser/browse.h"

// What the creation keeps from one step to the next; the program's state
// holds it.
struct Creation {
    std::string progpath;        // the catalogue folder, saved when the creation starts
    Browsed chosen;              // how the browser ended, and its choice
    std::string browser_start;   // where the browser opens: the folder the program was
                                 // started from; empty (or gone) for the current folder
};

// Runs the whole creation; the current folder is the same afterwards.
void nuovo_archivio(Creation& creation);
