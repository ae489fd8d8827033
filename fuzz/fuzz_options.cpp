// The option parser on any command line: the input's bytes, split at each
// NUL, are the arguments after the program's name. Whatever they are, the
// parser ends, gives the same reading twice (getopt's state is started
// afresh), and an error comes with a message that, shown on a terminal,
// holds no control character.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/output_filter.h"

namespace {

constexpr size_t MOST_ARGUMENTS = 32;

std::vector<std::string> arguments_of(const uint8_t* data, size_t size) {
    std::vector<std::string> words{"ombrev"};
    std::string word;
    for (size_t i = 0; i < size && words.size() < MOST_ARGUMENTS; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    if (words.size() < MOST_ARGUMENTS) words.push_back(word);
    return words;
}

CommandLine parsed(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return parse_command_line(static_cast<int>(argv.size() - 1), argv.data());
}

bool same(const CommandLine& a, const CommandLine& b) {
    return a.action == b.action && a.catalogue == b.catalogue && a.message == b.message && a.word == b.word &&
           a.count == b.count && a.null_ended == b.null_ended && a.name == b.name && a.folder == b.folder;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> words = arguments_of(data, size);
    const CommandLine first = parsed(words);
    if (!same(first, parsed(words))) std::abort();
    if (first.action == CommandAction::error) {
        if (first.message.empty()) std::abort();
        for (const char c : shown_safely(first.message)) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F) std::abort();
        }
    }
    return 0;
}
