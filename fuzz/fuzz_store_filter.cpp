// Storing any text: the one-pass filter keeps exactly what the character rule accepts, keeps
// nothing but digits, signs and separators, and storing again changes nothing.
#include "fuzz_input.h"
#include "number_text.h"

#include <cstdlib>

using namespace dorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const RegionalSettings settings = fuzz::settingsFrom(data);
    const char16_t creationSeparator = data.ConsumeIntegral<char16_t>();
    const std::u16string text = fuzz::longTextFrom(data);

    const std::u16string stored = filterStoredText(text, settings, creationSeparator);
    if (filterStoredText(stored, settings, creationSeparator) != stored)
        std::abort();
    for (const char16_t c : stored) {
        const bool digit = c >= u'0' && c <= u'9';
        if (!digit && c != u'+' && c != u'-' && c != creationSeparator &&
            c != settings.decimalSeparator)
            std::abort();
    }
    // The rule character by character, as typed, with the text before each one (quadratic, so
    // only for short texts).
    constexpr std::size_t kCheckedLength = 4096;
    if (text.size() <= kCheckedLength) {
        std::u16string expected;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (isCharAccepted(text[i], i + 1, std::u16string_view(text).substr(0, i), false,
                               settings, creationSeparator))
                expected.push_back(text[i]);
        }
        if (expected != stored)
            std::abort();
    }
    return 0;
}
