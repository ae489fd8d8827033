/*
 * Provides the POSIX side of the program's start: arguments are argv as given, the streams need no
 * change, and the locale falls back to C.UTF-8 when the environment's is not UTF-8.
 */
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/program.h"

std::vector<std::string> program_arguments(int argc, char* argv[]) { return {argv, argv + argc}; }

void standard_streams_as_bytes() {}

void use_utf8_locale() {
    std::setlocale(LC_ALL, "");
    // The environment's locale is kept only when its character set is exactly UTF-8; any other,
    // such as the plain C locale, is replaced by C.UTF-8.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_ALL, "C.UTF-8");
}

const SystemWords SYSTEM_WORDS = {
    "${XDG_DATA_HOME:-~/.local/share}/ombrev",
    "$OMBREV_CATALOGUE",
    "in the manual: man ombrev",
    "Documentazione: README.md nella cartella dei sorgenti",
    "$TMPDIR nor in /tmp",
    "cd",
    "rm",
};

std::string quoted_for_shell(const std::string& text) {
    std::string quoted = "'";
    // Each single quote ends the quoting, adds an escaped quote and opens it again: it's becomes
    // 'it'\''s'.
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string installed_samples(const char* installed) { return installed; }

std::string environment_variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : value;
}

PathAnswer user_data_folder(const std::function<std::string(const char*)>& variable) {
    const std::string data_home = variable("XDG_DATA_HOME");
    if (!data_home.empty() && data_home[0] == '/') return PathAnswer{data_home, {}};
    const std::string home = variable("HOME");
    if (!home.empty()) return PathAnswer{home + "/.local/share", {}};
    return PathAnswer{{}, "HOME is not set"};
}
