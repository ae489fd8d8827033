#include "shell/shell.h"

#include <optional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/folders.h"
#include "shell/dir_listing.h"
#include "shell/drive_c.h"
#include "shell/tree_capture.h"
#include "text/cp850.h"
#include "text/messages.h"
#include "text/progress_sink.h"

namespace {

bool on_drive_c(const DriveC& drive_c, const std::string& name) { return drive_c.path(name) != name; }

// A command's output into a file on drive C:, gathered in blocks (a large
// one, as the capture writes, goes straight through), in a file that an
// abnormal end closes so that it can be removed on every system.
class DriveCFile : public std::streambuf {
public:
    explicit DriveCFile(const std::string& path) : file_(path), block_(64 * 1024) {
        setp(block_.data(), block_.data() + block_.size());
    }
    bool is_open() const { return file_.is_open(); }

protected:
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        if (size < epptr() - pptr()) return std::streambuf::xsputn(data, size);
        return sync() == 0 && file_.write(data, static_cast<size_t>(size)) ? size : 0;
    }
    int_type overflow(int_type c) override {
        if (sync() != 0) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    int sync() override {
        const bool written = file_.write(pbase(), static_cast<size_t>(pptr() - pbase()));
        setp(block_.data(), block_.data() + block_.size());
        return written ? 0 : -1;
    }

private:
    WrittenFile file_;
    std::vector<char> block_;
};

std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return text;
}

// Words separated by blanks; a double-quoted run is one word, without quotes.
std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool in_word = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            in_word = true;
        } else if (c == ' ' && !quoted) {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) words.push_back(word);
    return words;
}

// Where the last " > " outside double quotes starts; npos when there is none,
// so that a quoted name holding " > " is never taken for a redirection.
size_t redirection_at(const std::string& command) {
    size_t found = std::string::npos;
    bool quoted = false;
    for (size_t i = 0; i < command.size(); ++i) {
        if (command[i] == '"')
            quoted = !quoted;
        else if (!quoted && command.compare(i, 3, " > ") == 0)
            found = i;
    }
    return found;
}

// Writes the names as shown, one a line, and hands them back.
ShellReply write_names(std::ostream& out, std::vector<ListedName> names) {
    for (const ListedName& name : names) out << name.shown << "\r\n";
    ShellReply reply;
    reply.listed = std::move(names);
    return reply;
}

ShellReply said(const std::string& messages) { return ShellReply{true, messages, 0, {}}; }

// "dir [pattern] /b [/a]": bare names of the current folder.
ShellReply run_dir(const std::vector<std::string>& args, std::ostream& out, const ShellContext&) {
    ListingFilter filter;
    for (const std::string& arg : args) {
        const std::string word = lower(arg);
        if (word == "/a")
            filter.hidden = true;
        else if (word.size() > 2 && word.compare(0, 2, "*.") == 0 && word != "*.*")
            filter.suffix = word.substr(1);
    }
    return write_names(out, list_current_folder(filter));
}

// "ldir /b /a": the long-name lister. Two heading lines, the folder itself
// and its parent, then every entry.
ShellReply run_ldir(const std::vector<std::string>&, std::ostream& out, const ShellContext&) {
    const std::string folder = utf8_to_cp850(current_folder().path);
    out << "LDIR - elenco dei nomi lunghi\r\n";
    out << " Cartella " << folder << "\r\n";
    out << ".\r\n..\r\n";
    return write_names(out, list_current_folder(ListingFilter{true, {}}));
}

// "lcd \"name\"": a change of folder made in a child process, which never
// reaches the program; it has no effect here either.
ShellReply run_lcd(const std::vector<std::string>&, std::ostream&, const ShellContext&) { return {}; }

ShellReply run_del(const std::vector<std::string>& args, std::ostream&, const ShellContext& context) {
    std::string messages;
    for (const std::string& name : args) {
        if (name.empty() || name[0] == '/') continue;   // a switch
        // Only the program's own temporary files are ever deleted.
        if (!on_drive_c(context.drive_c, name) || !remove_file(context.drive_c.path(name)).done()) {
            messages += SHELL_NOT_FOUND + name + "\r\n";
        }
    }
    return said(messages);
}

// "rename PATH NAME": NAME is a bare name in PATH's folder.
ShellReply run_rename(const std::vector<std::string>& args, std::ostream&, const ShellContext& context) {
    if (args.size() != 2) return said(std::string(SHELL_SYNTAX_ERROR) + "\r\n");
    const std::string from = context.drive_c.path(args[0]);
    const size_t slash = from.find_last_of('/');
    const std::string to = (slash == std::string::npos ? std::string() : from.substr(0, slash + 1)) + args[1];
    if (!on_drive_c(context.drive_c, args[0]) || args[1].find('/') != std::string::npos ||
        !rename_replacing(from, to).done()) {
        return said(std::string(SHELL_FILE_NOT_FOUND) + "\r\n");
    }
    return {};
}

// "tree /f /a": the current folder's whole tree, files included, in ASCII.
// That is the only form the program issues; any other is refused. The
// program's own drive C: folder is left out.
ShellReply run_tree(const std::vector<std::string>& args, std::ostream& out, const ShellContext& context) {
    bool files = false;
    bool ascii = false;
    for (const std::string& arg : args) {
        const std::string word = lower(arg);
        if (word == "/f") {
            files = true;
        } else if (word == "/a") {
            ascii = true;
        } else {
            return said(SHELL_BAD_PARAMETER + arg + "\r\n");
        }
    }
    if (!files || !ascii) return said(std::string(SHELL_SYNTAX_ERROR) + "\r\n");
    ShellReply reply;
    reply.unreadable_folders = tree_capture(out, context.drive_c.folder(), context.progress);
    return reply;
}

ShellCommand find_command(const std::string& name) {
    static const std::pair<const char*, ShellCommand> commands[] = {
        {"dir", run_dir}, {"ldir", run_ldir},     {"lcd", run_lcd},
        {"del", run_del}, {"rename", run_rename}, {"tree", run_tree},
    };
    for (const auto& [command_name, body] : commands) {
        if (name == command_name) return body;
    }
    return nullptr;
}

// Carries out the command; its output goes to the file named `target`, or
// into the reply's messages when that is empty.
ShellReply carry_out(std::string name, const std::vector<std::string>& words, const std::string& target,
                     const ShellContext& context) {
    name = lower(name);
    std::optional<DriveCFile> buffer;
    std::ostream file(nullptr);
    std::ostringstream screen;
    std::ostream* out = &screen;
    if (!target.empty()) {
        if (on_drive_c(context.drive_c, target)) buffer.emplace(context.drive_c.path(target));
        if (!buffer || !buffer->is_open()) return ShellReply{false, std::string(SHELL_PATH_NOT_FOUND) + "\r\n", 0, {}};
        file.rdbuf(&*buffer);
        out = &file;
    }
    ShellReply reply;
    if (const ShellCommand run = find_command(name)) {
        reply = run(words, *out, context);
    } else {
        reply.messages = "'" + name + SHELL_NOT_A_COMMAND + "\r\n";
    }
    reply.messages += screen.str();
    if (target.empty()) return reply;
    const bool failed = file.flush().fail();
    buffer.reset();
    if (failed) {
        // Emptied, as a command that fails leaves it: no cut content is ever
        // read, and the space it took is free again.
        if (!empty_file(context.drive_c.path(target)).done()) remove_file(context.drive_c.path(target));
        reply.written = false;
    }
    return reply;
}

std::string quoted_if_needed(const std::string& word) {
    if (!word.empty() && word.find_first_of(" \">") == std::string::npos) return word;
    return "\"" + word + "\"";
}

}   // namespace

ShellReply Shell::system(const std::string& command, ProgressSink* progress) const {
    if (observer_) observer_(command);
    std::string body = command;
    std::string target;
    const size_t redirect = redirection_at(command);
    if (redirect != std::string::npos) {
        body = command.substr(0, redirect);
        target = command.substr(redirect + 3);
    }
    std::vector<std::string> words = split_words(body);
    if (words.empty()) return {};
    const std::string name = words.front();
    words.erase(words.begin());
    ProgressSink quiet;
    return carry_out(name, words, target, ShellContext{drive_c_, progress ? *progress : quiet});
}

ShellReply Shell::run(const std::string& name, const std::vector<std::string>& words, const std::string& output) const {
    if (observer_) {
        std::string text = name;
        for (const std::string& word : words) text += " " + quoted_if_needed(word);
        if (!output.empty()) text += " > " + output;
        observer_(text);
    }
    ProgressSink quiet;
    return carry_out(name, words, output, ShellContext{drive_c_, quiet});
}
