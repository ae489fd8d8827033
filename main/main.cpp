#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command_archive.h"
#include "cli/command_line.h"
#include "cli/output_filter.h"
#include "ending/ending.h"
#include "engine/archive_writer.h"
#include "platform/folders.h"
#include "platform/program.h"
#include "screen/terminal.h"
#include "search/search_screen.h"
#include "shell/drive_c.h"
#include "shell/shell.h"

int main(int argc, char* argv[]) {
    // Every mode ends the same way: the private folder and a partial archive
    // are removed on every signal and failure, and out of memory is told.
    install_ending_handlers();
    at_abnormal_end(drive_c_remove);
    at_abnormal_end(pending_archive_remove);
    at_abnormal_end(capture_progress_blank);
    // The creation's browser opens where the user started the program, not
    // in the catalogue folder that the program enters.
    const std::string start = current_folder().path;
    standard_streams_as_bytes();
    std::vector<std::string> arguments = program_arguments(argc, argv);
    std::vector<char*> pointers;
    pointers.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const int early_status = command_line_start(static_cast<int>(arguments.size()), pointers.data(), stdout, stderr);
    if (early_status >= 0) return early_status;
    use_utf8_locale();
    const Result<DriveC, std::string> made = drive_c_create();
    if (!made.ok()) {
        std::fprintf(stderr, "ombrev: %s\n", shown_safely(made.why()).c_str());
        return 2;
    }
    const Shell shell(made.value());
    prepare_archive_writing(".");
    std::atexit(drive_c_remove);
    std::string problem;
    if (!terminal_start(problem)) {
        std::fprintf(stderr, "ombrev: %s\n", problem.c_str());
        return 2;
    }
    ProgramState state;
    state.browser_start = start;
    const int status = ombrev_main(state, shell);
    terminal_stop();
    return status;
}
