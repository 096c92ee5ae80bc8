#include "number_reading.h"

#include "decimal_digits.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace dorvane {

namespace {

using digits::isDigit;

constexpr std::uint64_t kLargestAmount = std::numeric_limits<Amount>::max();
constexpr std::uint64_t kSmallestAmountMagnitude = kLargestAmount + 1;
// An integer part of more digits than the largest amount's lies outside the range.
constexpr std::size_t kAmountIntegerDigits = 15;
constexpr int kAmountDecimals = 4;

// A stored text reduced to sign, digits and at most one separator; digits holds the integer
// digits followed by the decimals.
struct DecimalNumber {
    bool negative = false;
    std::string digits;
    std::size_t integerDigits = 0;
};

// Drops what is not a sign, digit or the separator, then checks the shape: an optional sign
// first, digits, at most one separator, at least one digit or separator. nullopt when the text
// forms no number (the caller reads it as zero).
std::optional<DecimalNumber> decimalNumberFrom(std::u16string_view stored,
                                               char16_t decimalSeparator) {
    DecimalNumber number;
    number.digits.reserve(stored.size());
    bool anyKept = false;
    bool hasSign = false;
    bool separatorSeen = false;
    for (const char16_t c : stored) {
        if (isDigit(c)) {
            number.digits.push_back(static_cast<char>(c));
            if (!separatorSeen)
                ++number.integerDigits;
        } else if (c == u'+' || c == u'-') {
            if (anyKept)
                return std::nullopt;
            hasSign = true;
            number.negative = c == u'-';
        } else if (c == decimalSeparator) {
            if (separatorSeen)
                return std::nullopt;
            separatorSeen = true;
        } else {
            continue;
        }
        anyKept = true;
    }
    if (number.digits.empty() && !separatorSeen && hasSign)
        return std::nullopt; // a sign alone
    return number;
}

// The magnitude rounded to whole ten-thousandths (ties to even), or nullopt when the integer part
// is longer than any amount's.
std::optional<std::uint64_t> tenThousandthsOf(const DecimalNumber& number) {
    const std::string_view digits = number.digits;
    std::size_t first = 0;
    while (first < number.integerDigits && digits[first] == '0')
        ++first;
    if (number.integerDigits - first > kAmountIntegerDigits)
        return std::nullopt;
    std::uint64_t units = 0;
    for (std::size_t i = first; i < number.integerDigits; ++i)
        units = units * 10 + static_cast<std::uint64_t>(digits[i] - '0');
    const std::string_view decimals = digits.substr(number.integerDigits);
    for (std::size_t i = 0; i < kAmountDecimals; ++i)
        units =
            units * 10 + (i < decimals.size() ? static_cast<std::uint64_t>(decimals[i] - '0') : 0);
    if (decimals.size() > kAmountDecimals) {
        const char next = decimals[kAmountDecimals];
        const bool beyondHalf =
            decimals.find_first_not_of('0', kAmountDecimals + 1) != std::string_view::npos;
        if (next > '5' || (next == '5' && (beyondHalf || units % 2 == 1)))
            ++units;
    }
    return units;
}

} // namespace

Amount readAmount(std::u16string_view stored, const RegionalSettings& settings) {
    const auto number = decimalNumberFrom(stored, settings.decimalSeparator);
    if (!number)
        return 0;
    const auto units = tenThousandthsOf(*number);
    if (!units)
        return 0;
    if (number->negative) {
        if (*units > kSmallestAmountMagnitude)
            return 0;
        return static_cast<Amount>(0 - *units);
    }
    if (*units > kLargestAmount)
        return 0;
    return static_cast<Amount>(*units);
}

double readRate(std::u16string_view stored, const RegionalSettings& settings) {
    const auto number = decimalNumberFrom(stored, settings.decimalSeparator);
    if (!number)
        return 0;
    std::string plain;
    plain.reserve(number->digits.size() + 3);
    if (number->negative)
        plain.push_back('-');
    if (number->integerDigits == 0)
        plain.push_back('0');
    plain.append(number->digits, 0, number->integerDigits);
    if (number->digits.size() > number->integerDigits) {
        plain.push_back('.');
        plain.append(number->digits, number->integerDigits);
    }
    double value = 0;
    // from_chars rounds to nearest, ties to even, for any number of digits.
    const auto result =
        std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range) {
        // Out of range either way: too large when any integer digit is nonzero, else too small.
        const std::string_view integerPart(number->digits.data(), number->integerDigits);
        if (integerPart.find_first_not_of('0') != std::string_view::npos)
            throw std::overflow_error("Floating point overflow");
        return number->negative ? -0.0 : 0.0;
    }
    if (result.ec != std::errc{} || result.ptr != plain.data() + plain.size())
        return 0;
    return value;
}

} // namespace dorvane
