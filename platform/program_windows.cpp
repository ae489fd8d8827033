/*
 * Provides the Windows side of the program's start: arguments are read again from the UTF-16
 * command line, the standard streams go binary with a UTF-8 console code page restored at exit,
 * and paths and variables pass through the wide API.
 */
#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "platform/program.h"
#include "platform/wide_windows.h"

namespace {

UINT code_page_at_start = 0;

void give_back_code_page() { SetConsoleOutputCP(code_page_at_start); }

}   // namespace

std::vector<std::string> program_arguments(int argc, char* argv[]) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(wide_to_utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

void standard_streams_as_bytes() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    code_page_at_start = GetConsoleOutputCP();
    if (code_page_at_start == 0 || code_page_at_start == CP_UTF8) return;   // no console, or UTF-8 already
    SetConsoleOutputCP(CP_UTF8);
    // The exit handler is registered only when the code page was changed, so with no console or
    // UTF-8 already nothing is set back.
    std::atexit(give_back_code_page);
}

void use_utf8_locale() {}

const SystemWords SYSTEM_WORDS = {
    "%LOCALAPPDATA%\\ombrev",
    "%OMBREV_CATALOGUE%",
    "in README.txt beside ombrev.exe",
    "Documentazione: README.txt accanto a ombrev.exe",
    "%TEMP%",
    "cd /d",
    "del",
};

std::string quoted_for_shell(const std::string& text) { return '"' + text + '"'; }

std::string installed_samples(const char*) {
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (length == 0) return "samples";
        // A length equal to the buffer's size means the path was cut short, so the buffer doubles
        // and the call is repeated.
        if (length < program.size()) {
            program.resize(length);
            break;
        }
        program.resize(program.size() * 2);
    }
    // The folder keeps its separator: C:\p\ombrev.exe gives C:\p\samples; with no separator npos +
    // 1 is 0 and just samples is left.
    return wide_to_utf8(program.substr(0, program.find_last_of(L"\\/") + 1)) + "samples";
}

std::string environment_variable(const char* name) {
    const std::wstring wide_name = utf8_to_wide(name);
    const DWORD needed = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (needed == 0) return {};
    std::wstring value(needed, L'\0');
    const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), needed);
    // The first call counts the terminator and the second does not; a length not below needed
    // means the value grew between the calls, and empty is given.
    if (length == 0 || length >= needed) return {};
    value.resize(length);
    return wide_to_utf8(value);
}

PathAnswer user_data_folder(const std::function<std::string(const char*)>& variable) {
    const std::string local = variable("LOCALAPPDATA");
    if (!local.empty()) return PathAnswer{local, {}};
    return PathAnswer{{}, "LOCALAPPDATA is not set"};
}
