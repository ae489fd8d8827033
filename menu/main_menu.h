// The main menu pop-up over the search screen.
#pragma once
#include <string>

#include "results/result_list.h"

class Shell;

// How the menu ended; the values are the codes it answers with.
enum class MenuEnd {
    back = 0,           // Esc, or after the archive creation, the about screen,
                        // the walk through the media, the update of the media
                        // or a viewer with nothing to show
    completion = 13,    // the viewer ended with Enter: the search screen shows its completion line
    viewer_left = 27,   // the viewer ended with Esc
};

// Runs the chosen item: the creation, its browser opening on
// `browser_start` and its commands carried out by `shell`, the viewer over
// the last search's results, the about screen, the media of the catalogue
// (the current folder) walked folder by folder, or the update of every
// connected medium of the catalogue, its captures carried out by `shell`.
MenuEnd main_menu(const Shell& shell, const ResultList& list_res, const std::string& browser_start);
