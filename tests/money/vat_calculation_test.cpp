#include "extended_arithmetic.h"
#include "vat_calculation.h"
#include "wide_integer.h"
#include "x87_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

namespace dorvane {
namespace {

// The display columns use "$", positive layout 0, negative layout 1, comma and full stop.
struct CalculationRow {
    const char* name;
    std::u16string_view rate; // as typed, stored
    std::u16string_view gross;
    std::optional<Amount> t; // gross × r in ten-thousandths, where it is formed
    // The VAT field: what it stores, the amount it holds, the number it shows and its display.
    std::u16string_view vatText;
    Amount vatHolds;
    std::u16string_view vatShows;
    std::u16string_view vatDisplay;
    std::u16string_view netText;
    Amount netHolds;
    std::u16string_view netShows;
    std::u16string_view netDisplay;
};

class CalculationTable : public ::testing::TestWithParam<CalculationRow> {};

TEST_P(CalculationTable, HoldsAndShows) {
    const CalculationRow& row = GetParam();
    const RegionalSettings settings = exampleRegionalSettings();
    if (row.t) {
        const double r = extended::divideBy100(readRate(row.rate, settings));
        EXPECT_EQ(extended::multiply(readAmount(row.gross, settings), r), row.t);
    }
    const VatFieldTexts texts = calculateVat(row.rate, row.gross, settings);
    EXPECT_EQ(texts.vat, row.vatText);
    const Amount vatHeld = readAmount(texts.vat, settings);
    EXPECT_EQ(vatHeld, row.vatHolds);
    EXPECT_EQ(plainShownAmount(vatHeld, settings), row.vatShows);
    EXPECT_EQ(formatAmount(vatHeld, settings), row.vatDisplay);
    EXPECT_EQ(texts.net, row.netText);
    const Amount netHeld = readAmount(texts.net, settings);
    EXPECT_EQ(netHeld, row.netHolds);
    EXPECT_EQ(plainShownAmount(netHeld, settings), row.netShows);
    EXPECT_EQ(formatAmount(netHeld, settings), row.netDisplay);
}

// The worked examples. Rows 3 and 4 differ from a single rounding of gross × rate ÷ (100 + rate)
// in the fourth decimal, and it shows; row 5 is a half-cent VAT; rows 11 and 12 go through the
// 15-digit texts of the result fields.
const CalculationRow kWorkedExamples[] = {
    {"rate15_gross100", u"15", u"100", 150000, u"13.0435", 130435, u"13.04", u"$13.04", u"86.9565",
     869565, u"86.96", u"$86.96"},
    {"rate17_5_gross10", u"17.5", u"10", 17500, u"1.4894", 14894, u"1.49", u"$1.49", u"8.5106",
     85106, u"8.51", u"$8.51"},
    {"rate7_7_gross11_82_twoRoundings", u"7.7", u"11.82", 9101, u"0.845", 8450, u"0.84", u"$0.84",
     u"10.975", 109750, u"10.98", u"$10.98"},
    {"rate7_7_gross10_98_twoRoundings", u"7.7", u"10.98", 8455, u"0.7851", 7851, u"0.79", u"$0.79",
     u"10.1949", 101949, u"10.19", u"$10.19"},
    {"rate20_gross0_03_halfCent", u"20", u"0.03", 60, u"0.005", 50, u"0.00", u"$0.00", u"0.025",
     250, u"0.02", u"$0.02"},
    {"rate100_gross100", u"100", u"100", 1000000, u"50", 500000, u"50.00", u"$50.00", u"50", 500000,
     u"50.00", u"$50.00"},
    {"rate15_gross0", u"15", u"0", std::nullopt, u"0", 0, u"0.00", u"$0.00", u"0", 0, u"0.00",
     u"$0.00"},
    {"rate15_grossMinus100", u"15", u"-100", std::nullopt, u"0", 0, u"0.00", u"$0.00", u"-100",
     -1000000, u"-100.00", u"-$100.00"},
    {"rate0_gross100", u"0", u"100", std::nullopt, u"0", 0, u"0.00", u"$0.00", u"100", 1000000,
     u"100.00", u"$100.00"},
    {"rateMinus5_gross100", u"-5", u"100", std::nullopt, u"0", 0, u"0.00", u"$0.00", u"100",
     1000000, u"100.00", u"$100.00"},
    {"rate15_grossTrillion", u"15", u"1000000000000", 1500000000000000, u"130434782608.696",
     1304347826086960, u"130434782608.70", u"$130,434,782,608.70", u"869565217391.304",
     8695652173913040, u"869565217391.30", u"$869,565,217,391.30"},
    {"rate1000_largestProduct", u"1000", u"92233720368547.758", 9223372036854775800,
     u"83848836698679.8", 838488366986798000, u"83848836698679.80", u"$83,848,836,698,679.80",
     u"8384883669867.96", 83848836698679600, u"8384883669867.96", u"$8,384,883,669,867.96"},
};
INSTANTIATE_TEST_SUITE_P(WorkedExamples, CalculationTable, ::testing::ValuesIn(kWorkedExamples),
                         [](const auto& row) { return std::string(row.param.name); });

const CalculationRow kEdgeCases[] = {
    {"smallestGrossPasses", u"15", u"0.0001", 0, u"0", 0, u"0.00", u"$0.00", u"0.0001", 1, u"0.00",
     u"$0.00"},
    {"rateMinus100", u"-100", u"100", std::nullopt, u"0", 0, u"0.00", u"$0.00", u"100", 1000000,
     u"100.00", u"$100.00"},
    {"rateNegativeZero", u"-0", u"100", std::nullopt, u"0", 0, u"0.00", u"$0.00", u"100", 1000000,
     u"100.00", u"$100.00"},
    {"emptyRate", u"", u"100", std::nullopt, u"0", 0, u"0.00", u"$0.00", u"100", 1000000, u"100.00",
     u"$100.00"},
    {"emptyGross", u"15", u"", std::nullopt, u"0", 0, u"0.00", u"$0.00", u"0", 0, u"0.00",
     u"$0.00"},
    {"grossOutOfRange", u"15", u"99999999999999999999", std::nullopt, u"0", 0, u"0.00", u"$0.00",
     u"0", 0, u"0.00", u"$0.00"},
    {"grossNotANumber", u"15", u"1.2.3", std::nullopt, u"0", 0, u"0.00", u"$0.00", u"0", 0, u"0.00",
     u"$0.00"},
    // The product of a tiny rate rounds to zero: the VAT is zero and the net the whole gross.
    {"tinyRate", u"0.00001", u"100", 0, u"0", 0, u"0.00", u"$0.00", u"100", 1000000, u"100.00",
     u"$100.00"},
    // Largest amount: r = 1 gives t = gross, s = 2, and the VAT is half of it, 15 digits held.
    {"largestGrossAt100", u"100", u"922337203685477.5807", 9223372036854775807, u"461168601842739",
     4611686018427390000, u"461168601842739.00", u"$461,168,601,842,739.00", u"461168601842739",
     4611686018427390000, u"461168601842739.00", u"$461,168,601,842,739.00"},
};
INSTANTIATE_TEST_SUITE_P(EdgeCases, CalculationTable, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& row) { return std::string(row.param.name); });

struct FailingRow {
    const char* name;
    std::u16string_view rate;
    std::u16string_view gross;
    const char* message;
};

class FailingCalculation : public ::testing::TestWithParam<FailingRow> {};

// Failures raise the error whose message the error box shows, and produce no texts at all.
TEST_P(FailingCalculation, RaisesTheError) {
    const FailingRow& row = GetParam();
    const RegionalSettings settings = exampleRegionalSettings();
    try {
        calculateVat(row.rate, row.gross, settings);
        ADD_FAILURE() << "no error";
    } catch (const std::domain_error& e) {
        EXPECT_STREQ(e.what(), row.message);
        EXPECT_STREQ(row.message, "Invalid floating point operation");
    } catch (const std::overflow_error& e) {
        EXPECT_STREQ(e.what(), row.message);
        EXPECT_STREQ(row.message, "Floating point overflow");
    }
}

const std::u16string kRateOf309Digits = u"1" + std::u16string(308, u'0');
const std::u16string kRateOf310Digits = u"1" + std::u16string(309, u'0');

const FailingRow kFailures[] = {
    {"productOneTenThousandthBeyond", u"1000", u"92233720368547.7581",
     "Invalid floating point operation"},
    {"hugeRate", kRateOf309Digits, u"100", "Invalid floating point operation"},
    {"rateBeyondDouble", kRateOf310Digits, u"100", "Floating point overflow"},
    {"rateBeyondDoubleEvenWithoutGross", kRateOf310Digits, u"", "Floating point overflow"},
};
INSTANTIATE_TEST_SUITE_P(Failures, FailingCalculation, ::testing::ValuesIn(kFailures),
                         [](const auto& row) { return std::string(row.param.name); });

// Nothing carries over from one press to the next: not the results, not an error.
TEST(Calculation, PressesAreIndependent) {
    const RegionalSettings settings = exampleRegionalSettings();
    const VatFieldTexts first = calculateVat(u"7.7", u"11.82", settings);
    const VatFieldTexts second = calculateVat(u"7.7", u"11.82", settings);
    EXPECT_EQ(first.vat, second.vat);
    EXPECT_EQ(first.net, second.net);
    EXPECT_THROW(calculateVat(u"1000", u"92233720368547.7581", settings), std::domain_error);
    const VatFieldTexts after = calculateVat(u"15", u"100", settings);
    EXPECT_EQ(after.vat, u"13.0435");
    EXPECT_EQ(after.net, u"86.9565");
}

// Reading and writing follow the regional decimal separator.
TEST(Calculation, UsesTheRegionalDecimalSeparator) {
    RegionalSettings settings = exampleRegionalSettings();
    settings.decimalSeparator = u',';
    settings.thousandsSeparator = u'.';
    const VatFieldTexts texts = calculateVat(u"7,7", u"11,82", settings);
    EXPECT_EQ(texts.vat, u"0,845");
    EXPECT_EQ(texts.net, u"10,975");
}

#ifdef DORVANE_HAVE_X87

// What the VAT and net fields store, worked out on the processor's long double and the C
// library's printf instead of the program's own number texts.
struct X87Texts {
    bool fits = true; // false: gross × r does not fit an amount, the press fails
    std::u16string vat;
    std::u16string net;
};

// The text Set Value stores for an amount: a / 10000 formed in extended and rounded to double,
// written by printf with 18 significant digits, rounded to 15 of them halves away from zero,
// plain decimals without trailing zeros. Amounts stay below 10^15, so no exponent is needed.
std::u16string x87AmountText(Amount a) {
    if (a == 0)
        return u"0";
    const double value = static_cast<double>(static_cast<long double>(a) / 10000);
    std::array<char, 40> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.17e", std::fabs(value));
    std::string digits = std::string(1, buffer[0]) + std::string(buffer.data() + 2, 17);
    int exponent = std::atoi(std::strchr(buffer.data(), 'e') + 1);
    std::string kept = digits.substr(0, 15);
    if (digits[15] >= '5') {
        std::size_t i = kept.size();
        while (i > 0 && kept[i - 1] == '9')
            kept[--i] = '0';
        if (i == 0) {
            kept.insert(0, 1, '1');
            kept.pop_back();
            ++exponent;
        } else {
            ++kept[i - 1];
        }
    }
    std::string text;
    if (exponent >= 14)
        text = kept + std::string(static_cast<std::size_t>(exponent - 14), '0');
    else if (exponent >= 0)
        text = kept.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
               kept.substr(static_cast<std::size_t>(exponent) + 1);
    else
        text = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + kept;
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    if (value < 0)
        text.insert(0, 1, '-');
    return {text.begin(), text.end()};
}

// What a field gives back for such a text: its decimal value in ten-thousandths, zero when that
// lies outside the amount range. The texts have at most four decimals, so nothing is rounded.
Amount amountOfX87Text(std::u16string_view text) {
    const bool negative = !text.empty() && text[0] == u'-';
    UInt128 magnitude = 0;
    int decimals = -1;
    const auto timesTen = [&magnitude] {
        if (magnitude.high() == 0) // beyond that it is out of range already
            magnitude *= 10u;
    };
    for (const char16_t c : text.substr(negative ? 1 : 0)) {
        if (c == u'.') {
            decimals = 0;
            continue;
        }
        timesTen();
        magnitude += static_cast<std::uint64_t>(c - u'0');
        if (decimals >= 0)
            ++decimals;
    }
    EXPECT_LE(decimals, 4) << "more decimals than an amount has";
    for (int i = std::max(decimals, 0); i < 4; ++i)
        timesTen();
    const UInt128 limit = UInt128{1} << 63; // the most negative amount's magnitude
    if (magnitude > limit || (magnitude == limit && !negative))
        return 0;
    return static_cast<Amount>(negative ? ~magnitude.low() + 1 : magnitude.low());
}

// The whole press on the x87: r, s, t and the VAT in extended, the VAT set into its field and
// read back, the net set from that.
X87Texts x87Press(double rate, Amount gross) {
    const double r = static_cast<double>(static_cast<long double>(rate) / 100);
    const double s = static_cast<double>(static_cast<long double>(r) + 1);
    X87Texts texts{true, u"0", {}};
    if (gross > 0 && rate > 0) {
        const std::optional<Amount> t =
            testing::nearestAmount(static_cast<long double>(gross) * static_cast<long double>(r));
        if (!t)
            return {false, {}, {}};
        const std::optional<Amount> vat =
            testing::nearestAmount(static_cast<long double>(*t) / static_cast<long double>(s));
        if (!vat)
            return {false, {}, {}};
        texts.vat = x87AmountText(*vat);
    }
    texts.net = x87AmountText(gross - amountOfX87Text(texts.vat));
    return texts;
}

// Typed texts: `number` with `decimals` of its digits after the full stop.
std::u16string typedText(bool negative, std::uint64_t number, int decimals) {
    std::string digits = std::to_string(number);
    if (decimals > 0) {
        const auto places = static_cast<std::size_t>(decimals);
        if (digits.size() <= places)
            digits.insert(0, places + 1 - digits.size(), '0');
        digits.insert(digits.size() - places, 1, '.');
    }
    if (negative)
        digits.insert(0, 1, '-');
    return {digits.begin(), digits.end()};
}

// Typed rates and amounts of every size through the program's own press, from the two texts to
// the two texts it stores, against the x87 and the C library.
TEST(Calculation, PressMatchesX87ForTypedInputs) {
    const RegionalSettings settings = exampleRegionalSettings();
    std::mt19937_64 rng(7);
    constexpr int kCases = 100'000;
    int mismatches = 0;
    int failures = 0;
    for (int i = 0; i < kCases; ++i) {
        // Amounts of 1 to 18 digits, now and then one from the whole range, now and then
        // negative; rates with up to three decimals below 1000, now and then negative.
        std::uint64_t gross = 0;
        if (rng() % 16 == 0) {
            gross = rng() % static_cast<std::uint64_t>(std::numeric_limits<Amount>::max());
        } else {
            const auto digits = static_cast<int>(rng() % 19);
            gross = rng() % static_cast<std::uint64_t>(std::pow(10.0, digits)) + 1;
        }
        const bool grossNegative = rng() % 16 == 0;
        const auto decimals = static_cast<int>(rng() % 4);
        const auto rateNumber = rng() % (1000 * static_cast<std::uint64_t>(std::pow(10, decimals)));
        const bool rateNegative = rng() % 16 == 0;
        const std::u16string grossText = typedText(grossNegative, gross, 4);
        const std::u16string rateText = typedText(rateNegative, rateNumber, decimals);
        const std::string rateBytes(rateText.begin(), rateText.end());

        const X87Texts expected =
            x87Press(std::strtod(rateBytes.c_str(), nullptr),
                     grossNegative ? -static_cast<Amount>(gross) : static_cast<Amount>(gross));
        X87Texts actual;
        try {
            const VatFieldTexts texts = calculateVat(rateText, grossText, settings);
            actual = {true, texts.vat, texts.net};
        } catch (const std::domain_error&) {
            actual.fits = false;
        }
        failures += expected.fits ? 0 : 1;
        const bool same = actual.fits == expected.fits && actual.vat == expected.vat &&
                          actual.net == expected.net;
        if (!same && ++mismatches <= 10) {
            const auto utf8 = [](const std::u16string& t) {
                return std::string(t.begin(), t.end());
            };
            ADD_FAILURE() << "rate " << rateBytes << ", gross " << utf8(grossText) << ": x87 "
                          << (expected.fits ? utf8(expected.vat) + " / " + utf8(expected.net)
                                            : "fails")
                          << ", program "
                          << (actual.fits ? utf8(actual.vat) + " / " + utf8(actual.net) : "fails");
        }
    }
    EXPECT_EQ(mismatches, 0);
    // The inputs reach the failing press too, not only the ordinary one.
    EXPECT_GT(failures, 0);
}

#endif

} // namespace
} // namespace dorvane
