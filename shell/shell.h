// The command interpreter, carried out inside the program. It takes the
// command texts that the screens issue ("dir /b *.txt > c:/dir.txt",
// "del c:\temp.obv", ...) and carries them out in-process; nothing is handed
// to /bin/sh, so no file or folder name can ever become a command.
#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "shell/dir_listing.h"
#include "shell/drive_c.h"

class ProgressSink;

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

// The interpreter of one run: its drive C: folder, and who is told of every
// command. Its owner (the program's start, a test) hands it to whatever
// issues commands.
class Shell {
public:
    // Without a drive C: folder, as for a run that writes no file there.
    Shell() = default;
    explicit Shell(DriveC drive_c) : drive_c_(std::move(drive_c)) {}

    // Carries out one command text, in the current folder. A "> FILE" at its
    // end sends its output to FILE, a name on drive C: (created even when
    // the command fails). A long command ("tree") tells `progress` of each
    // step, when given.
    ShellReply system(const std::string& command, ProgressSink* progress = nullptr) const;

    // The same for a command whose words are values, such as a folder's
    // name: they are handed to the command as they are and never parsed, so
    // no name can become a redirection or another word. `output` is "" or a
    // name on drive C:.
    ShellReply run(const std::string& name, const std::vector<std::string>& words,
                   const std::string& output = "") const;

    // Is told every command text as it is issued (tests check which ran); a
    // command given by its words is told as it would be typed, with a word
    // that holds a blank, a '"' or a '>' between double quotes.
    void observe(std::function<void(const std::string&)> observer) { observer_ = std::move(observer); }

    const DriveC& drive_c() const { return drive_c_; }

private:
    DriveC drive_c_;
    std::function<void(const std::string&)> observer_;
};

// What a command's body is given besides its words: the run's drive C:
// folder, and where a long command tells its progress.
struct ShellContext {
    const DriveC& drive_c;
    ProgressSink& progress;
};

// A command's body: its words after the command name, and where its output
// goes; it hands back what it says.
using ShellCommand = ShellReply (*)(const std::vector<std::string>& args, std::ostream& out,
                                    const ShellContext& context);
