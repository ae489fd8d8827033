// The directory browser: a paged, keyboard-driven browser over the current
// folder, through which the user reaches the folder to archive.
#pragma once
#include <string>

class Shell;

// How the browser ended; the values are the codes it answers with.
enum class BrowseEnd {
    left = 0,      // Esc: no choice
    file = 13,     // Enter on a file: the file is the choice
    folder = 46,   // '.': the folder shown, now the current one, is the choice
};

struct Browsed {
    BrowseEnd end = BrowseEnd::left;
    // The browser's result text (strgen): the chosen file's name after Enter
    // on a file, the chosen folder's path after '.', empty after Esc.
    std::string strgen;
    // The listing filter as the browser left it: the one it was given, or
    // "*" after the '*' command.
    std::string filter;
};

// Runs the browser over the current folder, moving the current folder as the
// user walks; its listings go through `shell`. `filter` is the listing filter ("*" lists every entry); the
// '*' command sets it to "*".
Browsed browse(const Shell& shell, std::string filter);
