#pragma once

#include "wide_integer.h"

#include <cstdint>
#include <string>

// The digit steps that reading, showing and storing numbers share. Internal to the money library.
namespace dorvane::digits {

// Wide enough for a rate below 10^18 counted in thousandths.
using Wide = UInt128;

inline constexpr int kSignificantDigits = 18;

inline bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A finite nonzero double's decimal expansion rounded to 18 significant digits (ties to even):
// value = digits * 10^(exponent - 17), digits in [10^17, 10^18).
struct SignificantDigits {
    bool negative = false;
    std::uint64_t digits = 0;
    int exponent = 0;
};

SignificantDigits significantDigitsOf(double value);

// 10^n for n from 0 to 19.
std::uint64_t powerOfTen(int n);

inline constexpr std::size_t kMostDigits = 40; // of a 128-bit integer

// Writes the decimal digits of `value` backwards from `end`; returns where they start.
char16_t* writeDigits(Wide value, char16_t* end);

// Appends the decimal digits of `value`.
void appendDigits(std::u16string& text, Wide value);

// Throws std::domain_error("Invalid floating point operation") for a NaN and
// std::overflow_error("Floating point overflow") for an infinity.
void throwIfNotFinite(double value);

} // namespace dorvane::digits
