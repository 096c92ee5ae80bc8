#include "set_value_text.h"

#include "decimal_digits.h"
#include "extended_arithmetic.h"

#include <cstdint>
#include <limits>

namespace dorvane {

namespace {

using digits::appendDigits;
using digits::kSignificantDigits;
using digits::powerOfTen;
using digits::SignificantDigits;
using digits::significantDigitsOf;

constexpr std::uint64_t kLargestAmount = std::numeric_limits<Amount>::max();
constexpr int kPlainDigits = 15;
constexpr std::uint64_t kLargestWholeAmount = kLargestAmount / kAmountScale;

// The 15-significant-digit plain text of a number given by its 18 significant digits: halves
// away from zero, no exponent, trailing zeros and a bare separator dropped. With
// `keepInAmountRange`, a rounding up that would carry an amount beyond the amount range (where it
// would read as zero) rounds toward zero instead.
std::u16string plainTextOf(const SignificantDigits& significant, bool keepInAmountRange,
                           char16_t decimalSeparator) {
    const std::uint64_t dropped = powerOfTen(kSignificantDigits - kPlainDigits);
    std::uint64_t digits = significant.digits / dropped;
    int exponent = significant.exponent;
    if (significant.digits % dropped >= dropped / 2) {
        ++digits;
        if (digits == powerOfTen(kPlainDigits)) {
            digits /= 10;
            ++exponent;
        }
    }
    constexpr int kUnitsExponent = kPlainDigits - 1;
    if (keepInAmountRange && (exponent > kUnitsExponent ||
                              (exponent == kUnitsExponent && digits > kLargestWholeAmount))) {
        digits = significant.digits / dropped;
        exponent = significant.exponent;
    }

    std::u16string all;
    appendDigits(all, digits);
    std::u16string text = significant.negative ? u"-" : u"";
    if (exponent >= kUnitsExponent) {
        text += all;
        text.append(static_cast<std::size_t>(exponent - kUnitsExponent), u'0');
        return text;
    }
    while (all.back() == u'0')
        all.pop_back();
    if (exponent < 0) {
        text += u"0";
        text.push_back(decimalSeparator);
        text.append(static_cast<std::size_t>(-exponent - 1), u'0');
        text += all;
        return text;
    }
    const auto integerDigits = static_cast<std::size_t>(exponent + 1);
    if (all.size() <= integerDigits) {
        text += all;
        text.append(integerDigits - all.size(), u'0');
        return text;
    }
    text.append(all, 0, integerDigits);
    text.push_back(decimalSeparator);
    text.append(all, integerDigits);
    return text;
}

// An amount's exact decimals, trailing zeros and a bare separator dropped ("-1234.5", "0").
std::u16string exactAmountText(Amount amount, char16_t decimalSeparator) {
    const std::uint64_t units = magnitudeOf(amount);
    std::u16string text = amount < 0 ? u"-" : u"";
    appendDigits(text, units / kAmountScale);
    std::uint64_t decimals = units % kAmountScale;
    if (decimals == 0)
        return text;
    text.push_back(decimalSeparator);
    for (std::uint64_t place = kAmountScale / 10; decimals != 0; place /= 10) {
        text.push_back(static_cast<char16_t>(u'0' + decimals / place));
        decimals %= place;
    }
    return text;
}

} // namespace

std::u16string plainNumberText(double value, const RegionalSettings& settings) {
    digits::throwIfNotFinite(value);
    if (value == 0)
        return u"0";
    return plainTextOf(significantDigitsOf(value), false, settings.decimalSeparator);
}

std::u16string plainAmountText(Amount amount, const RegionalSettings& settings) {
    // Below 10^11 the amount has at most 15 significant digits and its double lies within an
    // eighth of a unit of the 15th, so the text is the amount's own decimals: no double needed.
    constexpr Amount kExactBelow = 1'000'000'000'000'000;
    if (amount > -kExactBelow && amount < kExactBelow)
        return exactAmountText(amount, settings.decimalSeparator);
    return plainTextOf(significantDigitsOf(extended::amountToDouble(amount)), true,
                       settings.decimalSeparator);
}

} // namespace dorvane
