#pragma once

#include "regional_settings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

namespace dorvane::fuzz {

// Texts come from bytes one character each, so that digits, signs and separators are easy to
// reach; 0xFF followed by two bytes gives any 16-bit unit instead (every Unicode separator,
// lone surrogates, NUL).
inline std::u16string textFrom(const std::string& bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0xFF && i + 2 < bytes.size()) {
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i + 1]) |
                                                 static_cast<unsigned char>(bytes[i + 2]) << 8));
            i += 2;
        } else {
            text.push_back(byte);
        }
    }
    return text;
}

// Any settings at all: any separators, any layout codes, any symbol.
inline RegionalSettings settingsFrom(FuzzedDataProvider& data) {
    RegionalSettings settings;
    settings.positiveCurrencyFormat = data.ConsumeIntegral<int>();
    settings.negativeCurrencyFormat = data.ConsumeIntegral<int>();
    settings.thousandsSeparator = data.ConsumeIntegral<char16_t>();
    settings.decimalSeparator = data.ConsumeIntegral<char16_t>();
    settings.currencySymbol = textFrom(data.ConsumeRandomLengthString(16));
    return settings;
}

// The rest of the input as a text. Rarely, the text is repeated up to 64 Ki characters, enough to
// show a pass that is quadratic in the length as a hang, cheap enough to keep the fuzzer fast.
// (The tests read and store texts of 1 MiB.)
inline std::u16string longTextFrom(FuzzedDataProvider& data) {
    const bool repeated = data.ConsumeIntegral<std::uint8_t>() == 0xFF;
    const unsigned repeatShift = repeated ? data.ConsumeIntegralInRange<unsigned>(1, 16) : 0;
    const std::u16string unit = textFrom(data.ConsumeRemainingBytesAsString());
    if (unit.empty())
        return unit;
    constexpr std::size_t kLongest = std::size_t{1} << 16;
    const std::size_t copies = std::min(std::size_t{1} << repeatShift, kLongest / unit.size() + 1);
    std::u16string text;
    text.reserve(unit.size() * copies);
    for (std::size_t i = 0; i < copies; ++i)
        text += unit;
    return text;
}

// Whether reading can see the separator as one: not a digit or a sign.
inline bool separatorReadable(char16_t separator) {
    return !(separator >= u'0' && separator <= u'9') && separator != u'+' && separator != u'-';
}

} // namespace dorvane::fuzz
