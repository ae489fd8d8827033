#include "cli/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "cli/catalogue.h"
#include "cli/command_archive.h"
#include "cli/command_ls.h"
#ifdef OMBREV_MOUNT
#include "cli/command_mount.h"
#endif
#include "cli/command_search.h"
#include "cli/command_update.h"
#include "cli/output_filter.h"
#include "engine/archive_writer.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/program.h"
#include "shell/drive_c.h"

#ifndef OMBREV_VERSION
#error "OMBREV_VERSION comes from the build: project(ombrev VERSION ...)"
#endif

// The usage text around what each system names its own way.
const char USAGE_START[] =
    "Usage: ombrev [OPTION]...\n"
    "       ombrev [-C DIR] --search WORD [--count] [-0]\n"
    "       ombrev [-C DIR] --archive NAME FOLDER\n"
    "       ombrev [-C DIR] --update [--changes] [NAME... | NAME FOLDER]\n"
    "       ombrev [-C DIR] --changes NAME\n"
    "       ombrev [-C DIR] --ls MEDIUM[/FOLDER] [-0]\n"
#ifdef OMBREV_MOUNT
    "       ombrev [-C DIR] --mount DIR\n"
#endif
    "Catalogue what lies on your media and find on which medium a file is:\n"
    "a full-screen terminal program (80 x 25) that searches the tree listings\n"
    "kept as .txt archives in the catalogue folder.\n"
    "\n"
    "  -C, --catalogue DIR  use DIR as the catalogue folder (-C . for the current\n"
    "                       one); default: ";
const char USAGE_OPTIONS[] =
    ", which the\n"
    "                       screen's first start makes with sample archives\n"
    "      --search WORD    search the archives for WORD as the search screen\n"
    "                       does, without the screen, and print one line per\n"
    "                       hit: the medium, a tab and the hit's path; here a\n"
    "                       full stop is a full stop (photo.jpg), while the\n"
    "                       prompt takes it as a blank\n"
    "      --count          with --search: print one line per medium with hits,\n"
    "                       the medium, a tab and the number of hits\n"
    "      --ls MEDIUM[/FOLDER]\n"
    "                       print the entries of a folder of a medium (the\n"
    "                       archive's name without .txt), one a line, a\n"
    "                       folder's name ending in /; FOLDER is a path as\n"
    "                       --search prints it (\\ taken as /); an empty\n"
    "                       folder of a Linux tree, find or dir /s /b listing\n"
    "                       is listed as a file\n"
#ifdef OMBREV_MOUNT
    "      --mount DIR      show the catalogue as a read-only file system on the\n"
    "                       folder DIR (FUSE), each medium a folder, until\n"
    "                       Ctrl+C or an unmount (fusermount3)\n"
#else
    "      --mount DIR      (Linux only: this build cannot mount the catalogue)\n"
#endif
    "  -0, --null           with --search or --ls: end each record with a NUL\n"
    "                       instead of a line feed (for xargs -0); names then\n"
    "                       go as they are, unless the output is a terminal\n"
    "      --archive NAME FOLDER\n"
    "                       create the archive NAME.txt in the catalogue from\n"
    "                       FOLDER's tree, as the menu does, and print how\n"
    "                       many lines it has, and record where FOLDER lies\n"
    "                       (NAME.ombrev beside it)\n"
    "      --update [NAME...]\n"
    "                       capture each named medium again (without names,\n"
    "                       every one that is connected), found by its record\n"
    "                       wherever its file system is mounted now, and print\n"
    "                       for each the numbers of entries added and removed,\n"
    "                       or that it is not connected\n"
    "      --update NAME FOLDER\n"
    "                       the same from FOLDER, which is recorded; FOLDER is\n"
    "                       told from a name by a / or a . (./Foto)\n"
    "      --changes NAME   print + PATH and - PATH for each entry added to or\n"
    "                       removed from the medium since its archive was made,\n"
    "                       saving nothing; with --update, before each medium's\n"
    "                       line\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit\n"
    "\n"
    "Exit status: 0 when the program ends after a search, 1 when it is left\n"
    "with Esc at the keyword prompt, 2 on trouble (a bad option, a missing\n"
    "catalogue folder given with -C, no usable terminal).\n"
    "With --search: 0 when something was found, 1 when nothing was (also in a\n"
    "default catalogue folder not made yet), 2 on an error. With --archive: 0\n"
    "when the archive was made (the default catalogue folder too, when\n"
    "missing), 2 when not, or when it was saved but the output could not be\n"
    "written. With --update: 0 when every named medium was updated (without\n"
    "names, at least one), 1 when a named one (without names, every one) was\n"
    "not connected, 2 on an error. With --changes: 0, 1 when the medium is not\n"
    "connected, 2 on an error. With --ls: 0 when the folder exists, 1 when the\n"
    "medium or the folder does not, 2 on an error. With --mount: 0 once\n"
    "unmounted, 2 when it cannot mount.\n"
    "The keys of each screen are ";

std::string usage_text() {
    return USAGE_START + std::string(SYSTEM_WORDS.catalogue_variable) + ", else\n                       " +
           SYSTEM_WORDS.default_catalogue + USAGE_OPTIONS + SYSTEM_WORDS.full_help + "\n";
}

namespace {

// The long options report values of their own, so that an error can name
// the option as the user wrote it.
enum LongOption {
    LONG_CATALOGUE = 256,
    LONG_HELP,
    LONG_VERSION,
    LONG_SEARCH,
    LONG_COUNT,
    LONG_ARCHIVE,
    LONG_NULL,
    LONG_UPDATE,
    LONG_CHANGES,
    LONG_LS,
    LONG_MOUNT
};

const option LONG_OPTIONS[] = {
    {"catalogue", required_argument, nullptr, LONG_CATALOGUE},
    {"help", no_argument, nullptr, LONG_HELP},
    {"version", no_argument, nullptr, LONG_VERSION},
    {"search", required_argument, nullptr, LONG_SEARCH},
    {"count", no_argument, nullptr, LONG_COUNT},
    {"archive", required_argument, nullptr, LONG_ARCHIVE},
    {"null", no_argument, nullptr, LONG_NULL},
    {"update", no_argument, nullptr, LONG_UPDATE},
    {"changes", no_argument, nullptr, LONG_CHANGES},
    {"ls", required_argument, nullptr, LONG_LS},
    {"mount", required_argument, nullptr, LONG_MOUNT},
    {nullptr, 0, nullptr, 0},
};

// A leading ':' makes getopt_long tell a missing argument (':') from an
// unknown option ('?') and print nothing itself.
constexpr char SHORT_OPTIONS[] = ":C:hV0";

CommandLine error(const std::string& message) {
    CommandLine line;
    line.action = CommandAction::error;
    line.message = message + "; see ombrev --help";
    return line;
}

// The option that getopt_long has just refused, from optopt: a letter, one
// of the long options, or 0 for a long option it does not know (the
// element just passed).
std::string refused_option(char* argv[]) {
    for (const option& known : LONG_OPTIONS) {
        if (known.name != nullptr && known.val == optopt) return std::string("--") + known.name;
    }
    if (optopt != 0) return std::string("-") + static_cast<char>(optopt);
    const std::string text = argv[optind - 1];
    return text.substr(0, text.find('='));
}

// A text that must reach its reader whole: a full disk or a closed pipe is
// an error, not a silent success.
int print_all(const std::string& text, FILE* out, FILE* err) {
    if (write_text(out, text) && std::fflush(out) == 0) return 0;
    if (!reader_gone(errno)) {
        write_text(err, std::string("ombrev: cannot write to standard output: ") + std::strerror(errno) + "\n");
    }
    return 2;
}

}   // namespace

CommandLine parse_command_line(int argc, char* argv[]) {
    CommandLine line;
    // --search, --archive, --update (or --changes alone), --ls and --mount
    // each ask for a mode of their own: two of them together are refused,
    // also where --help or --version stands over them.
    std::vector<std::string> modes;
    optind = 0;   // a full restart of getopt's scan
    opterr = 0;
    for (;;) {
        const int option = getopt_long(argc, argv, SHORT_OPTIONS, LONG_OPTIONS, nullptr);
        if (option == -1) break;
        switch (option) {
        case 'C':
        case LONG_CATALOGUE:
            if (*optarg == '\0') return error("cannot use '' as the catalogue folder: the name is empty");
            line.catalogue = optarg;
            break;
        case 'h':
        case LONG_HELP:
            line.action = CommandAction::help;
            break;
        case 'V':
        case LONG_VERSION:
            if (line.action != CommandAction::help) line.action = CommandAction::version;
            break;
        case LONG_SEARCH:
            modes.emplace_back("--search");
            if (line.action == CommandAction::run) line.action = CommandAction::search;
            line.word = optarg;
            break;
        case LONG_COUNT:
            line.count = true;
            break;
        case '0':
        case LONG_NULL:
            line.null_ended = true;
            break;
        case LONG_ARCHIVE:
            modes.emplace_back("--archive");
            if (line.action == CommandAction::run) line.action = CommandAction::archive;
            line.name = optarg;
            break;
        case LONG_UPDATE:
            modes.emplace_back("--update");
            if (line.action == CommandAction::run || line.action == CommandAction::changes) {
                line.action = CommandAction::update;
            }
            break;
        case LONG_CHANGES:
            modes.emplace_back("--changes");
            line.list_changes = true;
            if (line.action == CommandAction::run) line.action = CommandAction::changes;
            break;
        case LONG_LS:
            modes.emplace_back("--ls");
            if (line.action == CommandAction::run) line.action = CommandAction::ls;
            line.where = optarg;
            break;
        case LONG_MOUNT:
#ifndef OMBREV_MOUNT
            return error("option --mount works on Linux only");
#endif
            modes.emplace_back("--mount");
            if (line.action == CommandAction::run) line.action = CommandAction::mount;
            line.where = optarg;
            break;
        case ':':
            return error("option " + refused_option(argv) + " needs an argument");
        default:
            if (optopt >= LONG_CATALOGUE) return error("option " + refused_option(argv) + " takes no argument");
            return error("unknown option " + refused_option(argv));
        }
    }
    // Two modes are named in this order, whatever the order they were typed
    // in; --changes with --update is the update that tells its changes.
    const auto given = [&](const std::string& mode) {
        return std::find(modes.begin(), modes.end(), mode) != modes.end();
    };
    std::vector<std::string> asked;
    for (const char* mode : {"--search", "--archive", "--update", "--changes", "--ls", "--mount"}) {
        if (given(mode) && !(std::string(mode) == "--changes" && given("--update"))) asked.emplace_back(mode);
    }
    if (asked.size() > 1) return error("options " + asked[0] + " and " + asked[1] + " cannot go together");
    // --archive's second argument, the folder.
    if (line.action == CommandAction::archive) {
        if (optind == argc) return error("option --archive needs a name and a folder");
        line.folder = argv[optind++];
    }
    if (line.action == CommandAction::update || line.action == CommandAction::changes) {
        line.names.assign(argv + optind, argv + argc);
        optind = argc;
        // NAME FOLDER: a second argument that cannot be a medium's name.
        if (line.names.size() == 2 && !archive_name(line.names[1]).ok()) {
            line.folder = line.names[1];
            line.names.pop_back();
        }
    }
    if (line.action == CommandAction::changes && line.names.size() != 1) {
        return error("option --changes needs one medium's name");
    }
    if (optind < argc) return error(std::string("unexpected argument '") + argv[optind] + "'");
    if (line.count && line.action != CommandAction::search) return error("option --count goes with --search");
    if (line.null_ended && line.action != CommandAction::search && line.action != CommandAction::ls) {
        return error("option --null goes with --search or --ls");
    }
    return line;
}

Result<Done, std::string> enter_catalogue(const std::string& folder) {
    using Entered = Result<Done, std::string>;
    if (const Refusal entered = change_folder(folder); !entered.done()) {
        return Entered::failed("cannot use " + folder + " as the catalogue folder: " + entered.why);
    }
    if (const Refusal listed = check_listable("."); !listed.done()) {
        return Entered::failed("cannot read the catalogue folder " + folder + ": " + listed.why);
    }
    return Done{};
}

namespace {

// A message may hold a name from the command line or the environment: no
// byte of it acts on the terminal.
int fail(const std::string& message, FILE* err) {
    write_text(err, "ombrev: " + shown_safely(message) + "\n");
    return 2;
}

// What became of a missing default catalogue folder: the exit status when
// the program ends here, and the folders made for it.
struct MissingCatalogue {
    std::optional<int> status;
    std::vector<std::string> made;
};

// The default catalogue folder, missing: --search finds nothing in it
// (status 1) and says how to start one; --archive makes it, empty; the
// screen's first start makes it with the sample archives and tells so
// before the screen takes the terminal (without a terminal the screen
// cannot start: nothing is made).
MissingCatalogue make_default_catalogue(CommandAction action, const std::string& folder, FILE* out, FILE* err) {
    if (action == CommandAction::search) {
        write_text(err, "ombrev: no catalogue yet: " + shown_safely(folder) +
                            " does not exist; start ombrev in a terminal to make it with sample archives, or "
                            "save a medium's tree into it with ombrev --archive NAME FOLDER\n");
        return {1, {}};
    }
    if (action == CommandAction::ls) {
        write_text(err, "ombrev: no medium: the catalogue folder " + shown_safely(folder) + " is missing\n");
        return {1, {}};
    }
    if (action == CommandAction::run && (!is_terminal(stdin) || !is_terminal(stdout))) {
        return {fail("the catalogue folder " + folder + " is missing; the first start in a terminal makes it", err),
                {}};
    }
    Result<std::vector<std::string>, std::string> made = make_folders(folder);
    if (!made.ok()) return {fail(made.why(), err), {}};
    // Samples go only into a folder made empty just now.
    if (action == CommandAction::run && !made.value().empty() && made.value().back() == folder) {
        const std::string samples = samples_folder(environment_variable("OMBREV_SAMPLES").c_str());
        const std::string note = new_catalogue_note(folder, samples, copy_samples(samples, folder, err));
        write_text(out, note);
        std::fflush(out);
    }
    return {std::nullopt, std::move(made.value())};
}

}   // namespace

int command_line_start(int argc, char* argv[], FILE* out, FILE* err) {
    CommandLine line = parse_command_line(argc, argv);
    // --archive's, --update's and --mount's folders are where the user is,
    // not in the catalogue folder; where that cannot be told (a folder
    // removed meanwhile), nothing else stands for it.
    if (!line.folder.empty() || line.action == CommandAction::mount) {
        std::string& folder = line.action == CommandAction::mount ? line.where : line.folder;
        const PathAnswer full = full_path(folder);
        if (full.path.empty()) return fail("cannot tell the current folder: " + full.why, err);
        folder = full.path;
    }
    switch (line.action) {
    case CommandAction::help:
        return print_all(usage_text(), out, err);
    case CommandAction::version:
        return print_all("ombrev " OMBREV_VERSION "\n", out, err);
    case CommandAction::error:
        return fail(line.message, err);
    case CommandAction::run:
    case CommandAction::search:
    case CommandAction::archive:
    case CommandAction::update:
    case CommandAction::changes:
    case CommandAction::ls:
    case CommandAction::mount:
        break;
    }
    // A keyword that cannot be searched for is told whether or not the
    // catalogue folder is there.
    if (line.action == CommandAction::search) {
        if (const auto keyword = keyword_from_argument(line.word); !keyword.ok()) {
            return fail(keyword.why(), err);
        }
    }
    Result<Catalogue, std::string> found = find_catalogue(line.catalogue, environment_variable("OMBREV_CATALOGUE"),
                                                          user_data_folder(environment_variable));
    if (!found.ok()) return fail(found.why(), err);
    Catalogue& catalogue = found.value();
    MissingCatalogue missing;
    if (!catalogue.given && path_kind(catalogue.folder) == PathKind::missing) {
        // A folder about to be made is named in full, for the note on it and
        // for its removal from inside it.
        if (const PathAnswer full = full_path(catalogue.folder); !full.path.empty()) catalogue.folder = full.path;
        // Only a medium captured from a folder the user names makes it; there
        // is nothing to update in a catalogue not made yet.
        const bool making =
            line.action == CommandAction::archive || (line.action == CommandAction::update && !line.folder.empty());
        missing = make_default_catalogue(line.action == CommandAction::run ? line.action
                                         : making                          ? CommandAction::archive
                                                                           : CommandAction::search,
                                         catalogue.folder, out, err);
        if (missing.status) return *missing.status;
    }
    const Result<Done, std::string> entered = enter_catalogue(catalogue.folder);
    if (!entered.ok()) return fail(entered.why(), err);
    if (line.action == CommandAction::search) {
        // What killed runs left: a search makes nothing, but tidies up too.
        prepare_archive_writing(".");
        drive_c_sweep();
        return command_search(line.word, SearchOutput{line.count, line.null_ended}, out, err);
    }
    if (line.action == CommandAction::ls) return command_ls(line.where, line.null_ended, out, err);
#ifdef OMBREV_MOUNT
    if (line.action == CommandAction::mount) return command_mount(line.where, err);
#endif
    if (line.action == CommandAction::archive || line.action == CommandAction::update ||
        line.action == CommandAction::changes) {
        const int status = line.action == CommandAction::archive
                               ? command_archive(line.name, line.folder, out, err)
                               : command_update(UpdateRequest{line.names, line.folder,
                                                              line.action == CommandAction::update, line.list_changes},
                                                out, err);
        // A catalogue folder made for an archive that was not made goes again.
        if (status != 0) remove_made_folders(missing.made);
        return status;
    }
    return -1;
}
