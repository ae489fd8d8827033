// The command interpreter, carried out inside the program. It takes the
// command texts that the screens issue ("dir /b *.txt > c:/dir.txt",
// "del c:\temp.obv", ...) and carries them out in-process; nothing is handed
// to /bin/sh, so no file or folder name can ever become a command.
#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "shell/dir_listing.h"

// What a command hands back to the program that issued it.
struct ShellReply {
    // False when its output file could not be created or written whole: a
    // file cut short is then left empty, so that no cut listing is ever read.
    bool written = true;
    // What it says (code page 850, lines ended by CR LF): its messages, and
    // its output when that goes to no file. The caller shows them where a
    // console would, at the cursor.
    std::string messages;
    // "tree": the folders that could not be read, listed with nothing (or
    // less than they hold) under them.
    int unreadable_folders = 0;
    // "dir", "ldir": the entries listed, as shown and as spelled on disk.
    std::vector<ListedName> listed;
};

// Carries out one command text, in the current folder. A "> FILE" at its end
// sends its output to FILE, a name on drive C: (created even when the
// command fails).
ShellReply shell_system(const std::string& command);

// The same for a command whose words are values, such as a folder's name:
// they are handed to the command as they are and never parsed, so no name
// can become a redirection or another word. `output` is "" or a name on
// drive C:.
ShellReply shell_run(const std::string& name, const std::vector<std::string>& words, const std::string& output = "");

// Is told every command text as it is issued (tests check which ran); a
// command given by its words is told as it would be typed, with a word that
// holds a blank, a '"' or a '>' between double quotes.
void shell_observe(std::function<void(const std::string&)> observer);

// A command's body: its words after the command name, and where its output
// goes; it hands back what it says.
using ShellCommand = ShellReply (*)(const std::vector<std::string>& args, std::ostream& out);
