#include <iconv.h>

#include <bit>
#include <cerrno>

#include "platform/code_page.h"

namespace {

const char* iconv_name(DoubleByteCodePage code_page) {
    switch (code_page) {
    case DoubleByteCodePage::gbk:
        return "CP936";
    case DoubleByteCodePage::big5:
        return "CP950";
    case DoubleByteCodePage::shift_jis:
        return "CP932";
    case DoubleByteCodePage::uhc:
        break;
    }
    return "CP949";
}

// A conversion from the code page to UTF-32 in the machine's byte order.
class Converter {
public:
    explicit Converter(DoubleByteCodePage code_page)
        : cd_(iconv_open(std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE", iconv_name(code_page))) {
    }
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

}   // namespace

CodePageDecoded decode_code_page(DoubleByteCodePage code_page, const char* begin, const char* end, char32_t* out) {
    const Converter converter(code_page);
    auto* in = const_cast<char*>(begin);   // iconv's signature; it does not write there
    size_t in_left = static_cast<size_t>(end - begin);
    size_t written = 0;
    while (in_left > 0) {
        auto* to = reinterpret_cast<char*>(out + written);
        size_t to_left = in_left * sizeof(char32_t);   // a character takes a byte at least
        const size_t result =
            converter.ok() ? iconv(converter.get(), &in, &in_left, &to, &to_left) : static_cast<size_t>(-1);
        written = static_cast<size_t>(reinterpret_cast<char32_t*>(to) - out);
        if (result != static_cast<size_t>(-1) || (converter.ok() && errno == EINVAL)) break;   // done, or cut
        out[written++] = INVALID_CHARACTER;   // a byte that begins no character
        ++in;
        --in_left;
    }
    return {static_cast<size_t>(in - begin), written};
}
