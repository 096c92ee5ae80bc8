/*
 * Splits doubles and 128-bit integers into decimal digits. significantDigitsOf scans formatted
 * text up to its 'e', which NaN and infinity lack, so callers must stop those first, as
 * throwIfNotFinite does.
 */
#include "decimal_digits.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace dorvane::digits {

SignificantDigits significantDigitsOf(double value) {
    // to_chars with a precision is correctly rounded, ties to even, and locale-independent.
    std::array<char, 32> buffer{};
    // One digit, a point and 17 more: 1234.5 becomes 1.23450000000000000e+03, giving digits
    // 123450000000000000 and exponent 3.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific, kSignificantDigits - 1);
    SignificantDigits out;
    const char* p = buffer.data();
    if (*p == '-') {
        out.negative = true;
        ++p;
    }
    for (; *p != 'e'; ++p) {
        if (*p != '.')
            out.digits = out.digits * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    // from_chars reads a minus sign but rejects a plus, so only the plus is skipped.
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), result.ptr, out.exponent);
    return out;
}

std::uint64_t powerOfTen(int n) {
    // 10^19 still fits in 64 bits; a larger n would wrap silently.
    std::uint64_t p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

char16_t* writeDigits(Wide value, char16_t* end) {
    // The test comes after the first digit, so zero is written as "0".
    do {
        const WideDivision step = divideWithRemainder(value, 10);
        *--end = static_cast<char16_t>(u'0' + static_cast<int>(step.remainder));
        value = step.quotient;
    } while (value != 0);
    return end;
}

void appendDigits(std::u16string& text, Wide value) {
    std::array<char16_t, kMostDigits> buffer{};
    const char16_t* end = buffer.data() + buffer.size();
    text.append(std::u16string_view(writeDigits(value, buffer.data() + buffer.size()), end));
}

void throwIfNotFinite(double value) {
    if (std::isnan(value))
        throw std::domain_error("Invalid floating point operation");
    if (std::isinf(value))
        throw std::overflow_error("Floating point overflow");
}

} // namespace dorvane::digits
