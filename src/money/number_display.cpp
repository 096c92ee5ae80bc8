/*
 * Turns amounts and rates into display text in two stages: the value is first reduced to a sign
 * and whole hundredths, and only then are separators, signs and the currency symbol written around
 * the digits. Rates from 10^18 keep their significant digits instead of hundredths. The formatted
 * and the plain version of a value start from the same reduced form, so both show the same rounded
 * number. No state outlives a call; whatever varies by locale comes from the settings passed in.
 */
#include "number_display.h"

#include "decimal_digits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

namespace dorvane {

namespace {

using digits::appendDigits;
using digits::kMostDigits;
using digits::kSignificantDigits;
using digits::powerOfTen;
using digits::SignificantDigits;
using digits::significantDigitsOf;
using digits::throwIfNotFinite;
using digits::Wide;
using digits::writeDigits;

constexpr double kExponentFormFrom = 1e18;

// The integer's digits, grouped by threes from the right when there is a separator.
void appendGroupedDigits(std::u16string& text, Wide value, char16_t thousandsSeparator) {
    std::array<char16_t, kMostDigits> buffer{};
    const char16_t* end = buffer.data() + buffer.size();
    // The digits are written backwards from the end of the buffer, so the number starts at the
    // returned pointer and not at the buffer's start.
    const char16_t* first = writeDigits(value, buffer.data() + buffer.size());
    for (const char16_t* p = first; p != end; ++p) {
        // end - p counts the digits still to write, this one included: 1234567 gets separators
        // before the 2 (six left) and the 5 (three left). The test against first prevents a
        // leading separator in 123456.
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
    const std::uint64_t units = magnitudeOf(amount);
    std::uint64_t cents = units / 100;
    const std::uint64_t rest = units % 100;
    // 12350 units give 123 rest 50, and the odd 123 goes up to 124; 12450 units stay at 124.
    if (rest > 50 || (rest == 50 && cents % 2 == 1))
        ++cents;
    // The sign is decided after rounding: -50 units round to 0 cents and show no minus.
    return {amount < 0 && cents != 0, cents};
}

// S the symbol, N the number part, blanks as they stand.
constexpr std::array<std::u16string_view, 4> kPositiveLayouts = {u"SN", u"NS", u"S N", u"N S"};
// The position is the layout code that the locale tables in regional_settings.cpp yield (8 is "-N
// S", 15 is "(N S)"), so the entries must keep their order.
constexpr std::array<std::u16string_view, 16> kNegativeLayouts = {
    u"(SN)", u"-SN",  u"S-N",  u"SN-",  u"(NS)", u"-NS",  u"N-S",   u"NS-",
    u"-N S", u"-S N", u"N S-", u"S N-", u"S -N", u"N- S", u"(S N)", u"(N S)"};

std::u16string_view layoutFor(const std::array<std::u16string_view, 4>& layouts, int code) {
    // A code outside the table takes the nearest end instead of indexing past it. The bounds here
    // must follow the table's size.
    return layouts[static_cast<std::size_t>(std::clamp(code, 0, 3))];
}
std::u16string_view layoutFor(const std::array<std::u16string_view, 16>& layouts, int code) {
    return layouts[static_cast<std::size_t>(std::clamp(code, 0, 15))];
}

std::u16string applyLayout(std::u16string_view layout, std::u16string_view symbol,
                           std::u16string_view number) {
    std::u16string text;
    // Only the layout is scanned for placeholders; the symbol goes in whole, so an S or N within a
    // symbol such as "SEK" stays as it is.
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

// A rate as shown: two decimals (halves away from zero on its 18 significant digits), or, from
// 10^18, those digits in exponent form.
struct ShownRate {
    bool negative = false;
    bool exponentForm = false;
    // Meaningful only while exponentForm is false; the digits in significant are read only when it
    // is true.
    Wide hundredths = 0;
    SignificantDigits significant;
};

ShownRate shownRateOf(double rate) {
    throwIfNotFinite(rate);
    ShownRate shown;
    // Negative zero also compares equal to 0, so it leaves here without a sign.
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
    // Below 10^18 the exponent is at most 17 and the shift at most 3, so 18 digits can grow to 21,
    // more than 64 bits hold. Rates too small to reach a thousandth keep this zero.
    Wide thousandths = 0;
    if (shift >= 0)
        thousandths = Wide{shown.significant.digits} * powerOfTen(shift);
    else if (-shift < kSignificantDigits + 1)
        thousandths = shown.significant.digits / powerOfTen(-shift);
    const WideDivision hundredths = divideWithRemainder(thousandths, 10);
    // The thousandths digit alone settles a half away from zero, so cutting off the later digits
    // is harmless: 0.125 gives 125 thousandths, then 12 remainder 5, shown as 0.13. The same
    // figure as an amount shows 0.12, since amounts round ties to even.
    shown.hundredths = hundredths.quotient + (hundredths.remainder >= 5 ? 1u : 0u);
    shown.negative = shown.significant.negative && shown.hundredths != 0;
    return shown;
}

// The significant digits without trailing zeros, and how many there are.
std::pair<std::uint64_t, int> withoutTrailingZeros(std::uint64_t digits, int count) {
    // The count test keeps at least one digit.
    while (count > 1 && digits % 10 == 0) {
        digits /= 10;
        --count;
    }
    return {digits, count};
}

} // namespace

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
    // 1.5e20 reduces to the digits 15 and reads "1.5E20"; 1e18 reduces to a single digit and reads
    // "1E18", without a separator.
    const auto [digits, count] = withoutTrailingZeros(shown.significant.digits, kSignificantDigits);
    std::u16string all;
    appendDigits(all, digits);
    text.push_back(all[0]);
    if (count > 1) {
        text.push_back(settings.decimalSeparator);
        text.append(all, 1);
    }
    text.push_back(u'E');
    appendDigits(text, static_cast<std::uint64_t>(shown.significant.exponent));
    return text;
}

std::u16string plainShownAmount(Amount amount, const RegionalSettings& settings) {
    const Cents cents = centsOf(amount);
    std::u16string text = cents.negative ? u"-" : u"";
    // The null separator turns grouping off, and the minus leads whatever the negative layout is:
    // "(1,234.50)" becomes "-1234.50".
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
    // The exponent form implies an exponent of at least 18, so the count is at least 1 and cannot
    // wrap when made unsigned. For 1e20, 18 digits and 3 zeros make the 21 digits.
    text.append(static_cast<std::size_t>(shown.significant.exponent + 1 - kSignificantDigits),
                u'0');
    // Doubles of this size have no fraction, so the decimals are zeros.
    appendTwoDecimals(text, 0, settings.decimalSeparator);
    return text;
}

} // namespace dorvane
