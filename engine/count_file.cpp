#include <algorithm>
#include <vector>

#include "engine/count_file.h"
#include "text/input_file.h"

// In text mode CR LF and a lone LF are each one line end, so the line ends
// are the line feeds.
int CountFile(const std::string& path) {
    InputFile file(path);
    std::vector<char> block(64 * 1024);
    long count = 0;
    for (long got; (got = file.read_some(block.data(), block.size())) > 0;) {
        count += std::count(block.data(), block.data() + got, '\n');
    }
    return static_cast<int>(count);
}
