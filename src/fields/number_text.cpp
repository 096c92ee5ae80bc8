#include "number_text.h"

#include "extended_arithmetic.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace dorvane {

namespace {

// Wide enough for a rate below 10^18 counted in thousandths.
using Wide = unsigned __int128;

constexpr std::uint64_t kLargestAmount = std::numeric_limits<Amount>::max();
constexpr std::uint64_t kSmallestAmountMagnitude = kLargestAmount + 1;
// An integer part of more digits than the largest amount's lies outside the range.
constexpr std::size_t kAmountIntegerDigits = 15;
constexpr int kAmountDecimals = 4;
constexpr int kSignificantDigits = 18;
constexpr int kPlainDigits = 15;
constexpr std::uint64_t kLargestWholeAmount = kLargestAmount / kAmountScale;
constexpr double kExponentFormFrom = 1e18;

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The character rule with what it needs to know about the text before the character.
struct TextBefore {
    bool holdsPlus;
    bool holdsMinus;
    bool holdsDecimalSeparator;
};

bool accepts(char16_t c, std::size_t position, TextBefore before, bool replacingSelection,
             const RegionalSettings& settings, char16_t creationSeparator) {
    if (isDigit(c) || c == creationSeparator)
        return true;
    if (c == settings.decimalSeparator)
        return !before.holdsDecimalSeparator;
    if (c == u'+')
        return position == 1 && (!before.holdsPlus || replacingSelection);
    if (c == u'-')
        return position == 1 && (!before.holdsMinus || replacingSelection);
    return false;
}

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

// A finite nonzero double's decimal expansion rounded to 18 significant digits (ties to even):
// value = digits * 10^(exponent - 17), digits in [10^17, 10^18).
struct SignificantDigits {
    bool negative = false;
    std::uint64_t digits = 0;
    int exponent = 0;
};

SignificantDigits significantDigitsOf(double value) {
    // to_chars with a precision is correctly rounded, ties to even, and locale-independent.
    std::array<char, 32> buffer{};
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
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), result.ptr, out.exponent);
    return out;
}

std::uint64_t powerOfTen(int n) {
    std::uint64_t p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// The decimal digits of `value` into the end of `buffer`; returns where they start.
char16_t* writeDigits(Wide value, char16_t* end) {
    do {
        *--end = static_cast<char16_t>(u'0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    return end;
}

constexpr std::size_t kMostDigits = 40; // of a 128-bit integer

void appendDigits(std::u16string& text, Wide value) {
    std::array<char16_t, kMostDigits> buffer{};
    const char16_t* end = buffer.data() + buffer.size();
    text.append(std::u16string_view(writeDigits(value, buffer.data() + buffer.size()), end));
}

// The integer's digits, grouped by threes from the right when there is a separator.
void appendGroupedDigits(std::u16string& text, Wide value, char16_t thousandsSeparator) {
    std::array<char16_t, kMostDigits> buffer{};
    const char16_t* end = buffer.data() + buffer.size();
    const char16_t* first = writeDigits(value, buffer.data() + buffer.size());
    for (const char16_t* p = first; p != end; ++p) {
        if (p != first && thousandsSeparator != u'\0' && (end - p) % 3 == 0)
            text.push_back(thousandsSeparator);
        text.push_back(*p);
    }
}

void appendTwoDecimals(std::u16string& text, Wide hundredths, char16_t decimalSeparator) {
    const int cents = static_cast<int>(hundredths % 100);
    text.push_back(decimalSeparator);
    text.push_back(static_cast<char16_t>(u'0' + cents / 10));
    text.push_back(static_cast<char16_t>(u'0' + cents % 10));
}

// The integer part (grouped or not), the separator and two decimals.
std::u16string numberPart(Wide hundredths, char16_t thousandsSeparator, char16_t decimalSeparator) {
    std::u16string text;
    appendGroupedDigits(text, hundredths / 100, thousandsSeparator);
    appendTwoDecimals(text, hundredths, decimalSeparator);
    return text;
}

// An amount rounded to hundredths, ties to even; a zero result is not negative.
struct Cents {
    bool negative;
    std::uint64_t magnitude;
};

Cents centsOf(Amount amount) {
    const std::uint64_t units =
        amount < 0 ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
    std::uint64_t cents = units / 100;
    const std::uint64_t rest = units % 100;
    if (rest > 50 || (rest == 50 && cents % 2 == 1))
        ++cents;
    return {amount < 0 && cents != 0, cents};
}

// S the symbol, N the number part, blanks as they stand.
constexpr std::array<std::u16string_view, 4> kPositiveLayouts = {u"SN", u"NS", u"S N", u"N S"};
constexpr std::array<std::u16string_view, 16> kNegativeLayouts = {
    u"(SN)", u"-SN",  u"S-N",  u"SN-",  u"(NS)", u"-NS",  u"N-S",   u"NS-",
    u"-N S", u"-S N", u"N S-", u"S N-", u"S -N", u"N- S", u"(S N)", u"(N S)"};

std::u16string_view layoutFor(const std::array<std::u16string_view, 4>& layouts, int code) {
    return layouts[static_cast<std::size_t>(std::clamp(code, 0, 3))];
}
std::u16string_view layoutFor(const std::array<std::u16string_view, 16>& layouts, int code) {
    return layouts[static_cast<std::size_t>(std::clamp(code, 0, 15))];
}

std::u16string applyLayout(std::u16string_view layout, std::u16string_view symbol,
                           std::u16string_view number) {
    std::u16string text;
    for (const char16_t c : layout) {
        if (c == u'S')
            text += symbol;
        else if (c == u'N')
            text += number;
        else
            text.push_back(c);
    }
    return text;
}

void throwIfNotFinite(double rate) {
    if (std::isnan(rate))
        throw std::domain_error("Invalid floating point operation");
    if (std::isinf(rate))
        throw std::overflow_error("Floating point overflow");
}

// A rate as shown: two decimals (halves away from zero on its 18 significant digits), or, from
// 10^18, those digits in exponent form.
struct ShownRate {
    bool negative = false;
    bool exponentForm = false;
    Wide hundredths = 0;
    SignificantDigits significant;
};

ShownRate shownRateOf(double rate) {
    throwIfNotFinite(rate);
    ShownRate shown;
    if (rate == 0)
        return shown;
    shown.significant = significantDigitsOf(rate);
    const int exponent = shown.significant.exponent;
    if (std::fabs(rate) >= kExponentFormFrom) {
        shown.exponentForm = true;
        shown.negative = shown.significant.negative;
        return shown;
    }
    // digits * 10^(exponent - 17) in thousandths is digits * 10^(exponent - 14).
    const int shift = exponent - (kSignificantDigits - 4);
    Wide thousandths = 0;
    if (shift >= 0)
        thousandths = Wide{shown.significant.digits} * powerOfTen(shift);
    else if (-shift < kSignificantDigits + 1)
        thousandths = shown.significant.digits / powerOfTen(-shift);
    shown.hundredths = thousandths / 10 + (thousandths % 10 >= 5 ? 1 : 0);
    shown.negative = shown.significant.negative && shown.hundredths != 0;
    return shown;
}

// The significant digits without trailing zeros, and how many there are.
std::pair<std::uint64_t, int> withoutTrailingZeros(std::uint64_t digits, int count) {
    while (count > 1 && digits % 10 == 0) {
        digits /= 10;
        --count;
    }
    return {digits, count};
}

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
    const std::uint64_t units =
        amount < 0 ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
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

bool isCharAccepted(char16_t c, std::size_t position, std::u16string_view s,
                    bool replacingSelection, const RegionalSettings& settings,
                    char16_t creationSeparator) {
    const TextBefore before{s.find(u'+') != std::u16string_view::npos,
                            s.find(u'-') != std::u16string_view::npos,
                            s.find(settings.decimalSeparator) != std::u16string_view::npos};
    return accepts(c, position, before, replacingSelection, settings, creationSeparator);
}

std::u16string filterStoredText(std::u16string_view text, const RegionalSettings& settings,
                                char16_t creationSeparator) {
    // What the rule asks of the text before each character is tracked as we go, so that a long
    // text costs one pass.
    std::u16string kept;
    kept.reserve(text.size());
    TextBefore before{false, false, false};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (accepts(c, i + 1, before, false, settings, creationSeparator))
            kept.push_back(c);
        before.holdsPlus = before.holdsPlus || c == u'+';
        before.holdsMinus = before.holdsMinus || c == u'-';
        before.holdsDecimalSeparator =
            before.holdsDecimalSeparator || c == settings.decimalSeparator;
    }
    return kept;
}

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

std::u16string formatAmount(Amount amount, const RegionalSettings& settings) {
    const Cents cents = centsOf(amount);
    const std::u16string number =
        numberPart(cents.magnitude, settings.thousandsSeparator, settings.decimalSeparator);
    const std::u16string_view layout =
        cents.negative ? layoutFor(kNegativeLayouts, settings.negativeCurrencyFormat)
                       : layoutFor(kPositiveLayouts, settings.positiveCurrencyFormat);
    return applyLayout(layout, settings.currencySymbol, number);
}

std::u16string formatRate(double rate, const RegionalSettings& settings) {
    const ShownRate shown = shownRateOf(rate);
    std::u16string text;
    if (shown.negative)
        text.push_back(u'-');
    if (!shown.exponentForm) {
        text +=
            numberPart(shown.hundredths, settings.thousandsSeparator, settings.decimalSeparator);
        return text;
    }
    const auto [digits, count] = withoutTrailingZeros(shown.significant.digits, kSignificantDigits);
    std::u16string all;
    appendDigits(all, digits);
    text.push_back(all[0]);
    if (count > 1) {
        text.push_back(settings.decimalSeparator);
        text.append(all, 1);
    }
    text.push_back(u'E');
    appendDigits(text, static_cast<Wide>(shown.significant.exponent));
    return text;
}

std::u16string plainShownAmount(Amount amount, const RegionalSettings& settings) {
    const Cents cents = centsOf(amount);
    std::u16string text = cents.negative ? u"-" : u"";
    text += numberPart(cents.magnitude, u'\0', settings.decimalSeparator);
    return text;
}

std::u16string plainShownRate(double rate, const RegionalSettings& settings) {
    const ShownRate shown = shownRateOf(rate);
    std::u16string text = shown.negative ? u"-" : u"";
    if (!shown.exponentForm) {
        text += numberPart(shown.hundredths, u'\0', settings.decimalSeparator);
        return text;
    }
    // The digits that the exponent form shows, then zeros up to the decimal point.
    appendDigits(text, shown.significant.digits);
    text.append(static_cast<std::size_t>(shown.significant.exponent + 1 - kSignificantDigits),
                u'0');
    appendTwoDecimals(text, 0, settings.decimalSeparator);
    return text;
}

std::u16string plainNumberText(double value, const RegionalSettings& settings) {
    throwIfNotFinite(value);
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
