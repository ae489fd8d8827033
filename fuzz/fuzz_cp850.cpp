// The conversions between code page 850 and UTF-8 on arbitrary bytes: any
// code page 850 text survives the way to UTF-8 and back; any bytes, UTF-8 or
// not, give code page 850 text no longer than themselves, which stays the
// same through UTF-8 and back.
#include <cstdlib>
#include <string>

#include "text/cp850.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (utf8_to_cp850(cp850_to_utf8(bytes)) != bytes) std::abort();

    const std::string cp850 = utf8_to_cp850(bytes);
    if (cp850.size() > bytes.size()) std::abort();
    if (utf8_to_cp850(cp850_to_utf8(cp850)) != cp850) std::abort();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const int back = unicode_to_cp850(cp850_to_unicode(byte));
        if (byte >= 0x20 && byte != 0x7F && back != byte) std::abort();
    }
    return 0;
}
