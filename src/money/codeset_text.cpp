#include "codeset_text.h"

#include <array>
#include <cstring>
#include <iconv.h>

namespace dorvane {

namespace {

constexpr char kUtf8[] = "UTF-8";
// UTF-8 takes at most four bytes for any character, and no character set takes less than one.
constexpr std::size_t kMostUtf8BytesPerByte = 4;

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
std::optional<std::u16string> textFromUtf8(std::string_view bytes) {
    std::u16string text;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            text.push_back(lead);
            ++i;
            continue;
        }
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || lead > 0xF4 || i + length > bytes.size())
            return std::nullopt;
        char32_t c = lead & (0x7Fu >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            c = (c << 6) | (next & 0x3Fu);
        }
        constexpr std::array<char32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return std::nullopt;
        if (c >= 0x10000) {
            text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(c));
        }
        i += length;
    }
    return text;
}

class Converter {
public:
    explicit Converter(const char* from)
        : m_descriptor(iconv_open(kUtf8, from)) {}
    ~Converter() {
        if (isOpen())
            iconv_close(m_descriptor);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool isOpen() const { return m_descriptor != reinterpret_cast<iconv_t>(-1); }

    // The whole of `bytes` as UTF-8; nullopt when any of it is invalid or cut short.
    std::optional<std::string> utf8Of(std::string_view bytes) {
        std::string out(bytes.size() * kMostUtf8BytesPerByte, '\0');
        std::string in(bytes); // iconv takes its input through a pointer to non-const
        char* inNext = in.data();
        std::size_t inLeft = in.size();
        char* outNext = out.data();
        std::size_t outLeft = out.size();
        if (iconv(m_descriptor, &inNext, &inLeft, &outNext, &outLeft) == static_cast<size_t>(-1) ||
            iconv(m_descriptor, nullptr, nullptr, &outNext, &outLeft) == static_cast<size_t>(-1))
            return std::nullopt;
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    iconv_t m_descriptor;
};

bool isAscii(std::string_view bytes) {
    for (const char byte : bytes)
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
    return true;
}

} // namespace

std::optional<std::u16string> textFromCodeset(std::string_view bytes, const char* codeset) {
    // The two common cases need no converter, whose first opening reads the C library's
    // table of character sets.
    if (isAscii(bytes))
        return std::u16string(bytes.begin(), bytes.end());
    if (codeset == nullptr)
        return std::nullopt;
    if (std::strcmp(codeset, kUtf8) == 0)
        return textFromUtf8(bytes);
    Converter converter(codeset);
    if (!converter.isOpen())
        return std::nullopt;
    const std::optional<std::string> utf8 = converter.utf8Of(bytes);
    if (!utf8)
        return std::nullopt;
    return textFromUtf8(*utf8);
}

} // namespace dorvane
