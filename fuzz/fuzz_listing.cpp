// The reader of the listing files (and of every text file the program
// reads) on arbitrary bytes: the lines it gives are the bytes split at each
// LF, a CR before the LF dropped, and the last line, without a line end,
// given as unfinished; the line count agrees.
#include <cstdlib>
#include <string>

#include "engine/count_file.h"
#include "fuzz/fuzz_file.h"
#include "text/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    write_fuzz_file(data, size);
    const std::string text(reinterpret_cast<const char*>(data), size);

    TextReader reader(fuzz_file_path());
    if (!reader.is_open()) std::abort();
    std::string line;
    bool ended = false;
    size_t start = 0;
    int complete = 0;
    while (reader.next_line(line, ended)) {
        const size_t lf = text.find('\n', start);
        if (ended != (lf != std::string::npos)) std::abort();
        std::string expected = text.substr(start, ended ? lf - start : std::string::npos);
        if (ended && !expected.empty() && expected.back() == '\r') expected.pop_back();
        if (line != expected) std::abort();
        if (!ended) {
            start = text.size();
            break;
        }
        start = lf + 1;
        ++complete;
    }
    if (start != text.size()) std::abort();   // every byte was given
    if (CountFile(fuzz_file_path()) != complete) std::abort();
    return 0;
}
