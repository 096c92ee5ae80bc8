/*
 * Pins down, mostly with tables of worked cases, how amounts and rates pass between text and
 * number. Typed or pasted text is cut down by the character rule, the read functions turn it into
 * an Amount or a double, and the format and plain functions write it back, with or without
 * currency symbol and grouping. Several tests feed the written text back to a reader, so a change
 * on one side can break the other. An Amount counts ten-thousandths, so 12345000 is 1234.50. The
 * tests share only constant settings and limits and can run in any order; the last two draw random
 * amounts from fixed seeds.
 */
#include "extended_arithmetic.h"
#include "number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace dorvane {
namespace {

// The design's example settings; its worked examples below and in the calculation's tests show
// each of them ("$", layouts 0 and 1, comma and full stop), so they are not restated here.
const RegionalSettings kExample = exampleRegionalSettings();
// The settings after the user switched to a decimal comma and a full-stop thousands separator.
const RegionalSettings kCommaDecimal{u"$", 0, 1, u'.', u','};
// The limits of the amount range, 922337203685477.5807 and -922337203685477.5808. The lower one
// has no positive counterpart, so code that negates an amount before writing it would overflow
// there; the rows named "smallest" cover that.
constexpr Amount kMaxAmount = std::numeric_limits<Amount>::max();
constexpr Amount kMinAmount = std::numeric_limits<Amount>::min();

// Widens byte by byte, so each char becomes one UTF-16 unit. That is right only for ASCII, which
// is enough for the long digit strings passed here.
std::u16string u16(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

// Appends whole units until the text has at least `length` characters, so it may run slightly
// over: "-,+" with 1 << 20 gives 1048578. The unit must not be empty, or the loop would not end.
std::u16string repeated(std::u16string_view unit, std::size_t length) {
    std::u16string text;
    while (text.size() < length)
        text += unit;
    return text;
}

// The whole-text counterpart of the character rule: what it refuses is dropped and the rest is
// kept in order. The separator the field was created with may repeat, while a different current
// decimal separator is kept once, so "1,2,3.4.5" becomes "1,23.4.5". A sign survives only as the
// first character kept, so "5-$5.00" becomes "55.00".
TEST(StoreText, KeepsWhatTheCharacterRuleAccepts) {
    struct Row {
        const char* name;
        RegionalSettings settings;
        char16_t creationSeparator;
        // Owned, because some rows build their input at run time. The expected texts are literals,
        // which outlive the table, so a view is enough for them.
        std::u16string text;
        std::u16string_view stored;
    };
    // The row with a NUL gives its length, 5, because a constructor without it would stop at the
    // NUL. The escape takes three octal digits, so the 2 after it is a character of its own.
    const Row rows[] = {
        {"currency display", kExample, u'.', u"$1,234.50", u"1234.50"},
        {"negative display", kExample, u'.', u"-$5.00", u"-5.00"},
        {"bracketed display", kExample, u'.', u"($1,234.50)", u"1234.50"},
        {"second sign dropped", kExample, u'.', u"+-5", u"+5"},
        {"sign after the first character dropped", kExample, u'.', u"5-$5.00", u"55.00"},
        {"exponent letter dropped", kExample, u'.', u"1e3", u"13"},
        {"empty", kExample, u'.', u"", u""},
        {"sign alone", kExample, u'.', u"-", u"-"},
        {"creation separator any number of times", kExample, u'.', u"1.2.3", u"1.2.3"},
        {"trailing letter", kExample, u'.', u"12.5x", u"12.5"},
        {"blanks and NUL", kExample, u'.', std::u16string(u" 1\0002 ", 5), u"12"},
        {"old separator lost after the switch", kCommaDecimal, u',', u"17.50", u"1750"},
        {"new separator kept once", kCommaDecimal, u'.', u"1,2,3.4.5", u"1,23.4.5"},
        {"separator counted even when dropped text precedes", kCommaDecimal, u'.', u"-,5,", u"-,5"},
        {"1 MiB of signs and separators", kCommaDecimal, u'.', repeated(u"-,+", 1 << 20), u"-,"},
    };
    for (const Row& row : rows) {
        // Names the row in failure messages. Together with EXPECT rather than ASSERT, this lets
        // one run report all failing rows.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(filterStoredText(row.text, row.settings, row.creationSeparator), row.stored);
    }
}

// Tests the rule one character at a time. A sign is refused only when it is not first or when the
// same sign is already there: a plus beside a minus is accepted, although a text with two signs is
// later read as 0.
TEST(CharacterRule, DecidesEachTypedCharacter) {
    struct Row {
        const char* name;
        RegionalSettings settings;
        char16_t c;
        // Counted from 1: a minus is accepted at 1 and refused at 2.
        std::size_t position;
        std::u16string_view s;
        // Lifts the check for a sign already present: the same minus at position 1 of "-5" is
        // refused when this is false and accepted when it is true.
        bool replacingSelection;
        bool accepted;
    };
    // The field was created under the example settings: the creation separator is a full stop.
    const Row rows[] = {
        {"digit anywhere", kExample, u'7', 4, u"$1.5", false, true},
        {"creation separator again", kExample, u'.', 3, u"1.5", false, true},
        {"minus first", kExample, u'-', 1, u"5", false, true},
        {"minus not first", kExample, u'-', 2, u"5", false, false},
        {"second minus", kExample, u'-', 1, u"-5", false, false},
        {"minus over a selection", kExample, u'-', 1, u"-5", true, true},
        {"plus beside a minus", kExample, u'+', 1, u"-5", false, true},
        {"second plus", kExample, u'+', 1, u"+5", false, false},
        {"letter", kExample, u'a', 1, u"", false, false},
        {"exponent", kExample, u'E', 2, u"1", false, false},
        {"blank", kExample, u' ', 2, u"1", false, false},
        {"currency symbol", kExample, u'$', 1, u"", false, false},
        {"thousands separator", kExample, u',', 2, u"1", false, false},
        {"bracket", kExample, u'(', 1, u"", false, false},
        {"new separator once", kCommaDecimal, u',', 2, u"1", false, true},
        {"new separator twice", kCommaDecimal, u',', 4, u"1,5", false, false},
        {"old separator still any number of times", kCommaDecimal, u'.', 4, u"1.5.", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The creation separator is the same for all rows and only the current settings vary.
        // Under the decimal comma two separators are therefore in force at once, the comma once
        // and the full stop without limit.
        EXPECT_EQ(
            isCharAccepted(row.c, row.position, row.s, row.replacingSelection, row.settings, u'.'),
            row.accepted);
    }
}

// Reading drops foreign characters, then rounds to ten-thousandths: 0.00015 is 1.5 of them and
// gives 2, and 0.00025 is 2.5 and also gives 2. Text that has no valid form or does not fit gives
// 0 instead of an exception, so a caller cannot tell it from a real zero.
TEST(ReadAmount, ReadsTheWholeTextHalvesToEven) {
    struct Row {
        const char* name;
        RegionalSettings settings;
        std::u16string text;
        Amount value;
    };
    // The range is checked after rounding: 922337203685477.58074999 rounds down to the largest
    // amount and is kept, while .58075 is a half that goes to the even 5808 and no longer fits.
    // The 1 MiB rows show that digits cannot be ignored beyond some fixed place, since a last 1
    // turns an exact half into more than a half.
    const Row rows[] = {
        {"eight decimals", kExample, u"1.23456789", 12346},
        {"three decimals", kExample, u"2.675", 26750},
        {"half of the last place to even zero", kExample, u"0.00005", 0},
        {"half to even two", kExample, u"0.00015", 2},
        {"half stays at even two", kExample, u"0.00025", 2},
        {"half to even four", kExample, u"0.00035", 4},
        {"just above half", kExample, u"0.000250000000000000001", 3},
        {"negative half to even", kExample, u"-0.00015", -2},
        {"plus sign", kExample, u"+5", 50000},
        {"no integer digits", kExample, u".5", 5000},
        {"no decimals", kExample, u"5.", 50000},
        {"leading zeros", kExample, u"0000000000000000000000012.5", 125000},
        {"display read directly", kExample, u"$1,234.50", 12345000},
        {"trailing letter", kExample, u"12.5x", 125000},
        {"decimal comma", kCommaDecimal, u"1.234,5", 12345000},
        {"full stop dropped under a decimal comma", kCommaDecimal, u"17.50", 17500000},
        {"empty", kExample, u"", 0},
        {"lone separator", kExample, u".", 0},
        {"sign alone", kExample, u"-", 0},
        {"two separators", kExample, u"1.2.3", 0},
        {"two signs", kExample, u"+-5", 0},
        {"sign inside", kExample, u"5-5", 0},
        {"twenty nines", kExample, u"99999999999999999999", 0},
        {"largest", kExample, u"922337203685477.5807", kMaxAmount},
        {"above the largest", kExample, u"922337203685477.5808", 0},
        {"rounds down to the largest", kExample, u"922337203685477.58074999", kMaxAmount},
        {"rounds up beyond the largest", kExample, u"922337203685477.58075", 0},
        {"smallest", kExample, u"-922337203685477.5808", kMinAmount},
        {"below the smallest", kExample, u"-922337203685477.5809", 0},
        {"1 MiB of zeros then a one", kExample, u"0." + std::u16string(1 << 20, u'0') + u"1", 0},
        {"half broken by a digit 1 MiB later", kExample,
         u"0.00005" + std::u16string(1 << 20, u'0') + u"1", 1},
        {"1 MiB of digits", kExample, std::u16string(1 << 20, u'9'), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(readAmount(row.text, row.settings), row.value);
    }
}

// Unlike amounts, rates are read with correct rounding to a double, and a value too large throws
// instead of giving 0. Malformed text still gives 0.
TEST(ReadRate, ReadsTheNearestDouble) {
    // The largest double written out in full. It must read back as itself, so the overflow check
    // must not trigger on the number of digits alone.
    const std::string largestDouble =
        "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955"
        "86327668781715404589535143824642343213268894641827684675467035375169860499105765512820762"
        "45490090389328944075868508455133942304583236903222948165808559332123348274797826204144723"
        "168738177180919299881250404026184124858368";
    // Halfway between the largest double and the next power of two: rounds to even, beyond.
    const std::string halfwayBeyond =
        "17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901"
        "79775872070963302864166928879109465555478519404026306574886715058206819089020007083836762"
        "73854845817711531764475730270069855571366959622842914819860834936475292719074168444365510"
        "704342711559699508093042880177904174497792";
    struct Row {
        const char* name;
        std::u16string text;
        double value;
    };
    // 9007199254740993 is 2^53 + 1, halfway between two doubles that are 2 apart there, so it goes
    // to the even 9007199254740992. With a 1 placed 1 MiB further on it is no longer a tie and
    // must go up to 9007199254740994.
    const Row rows[] = {
        {"rate", u"17.555", 17.555},
        {"eighth", u"0.125", 0.125},
        {"exponent letter dropped", u"1e3", 13.0},
        {"decimal comma not ours", u"1,5", 15.0},
        {"tie to even below", u"9007199254740993", 9007199254740992.0},
        {"tie to even above", u"9007199254740995", 9007199254740996.0},
        {"tie broken 1 MiB later", u"9007199254740993." + std::u16string(1 << 20, u'0') + u"1",
         9007199254740994.0},
        {"one and 308 zeros", u"1" + std::u16string(308, u'0'), 1e308},
        {"largest double", u16(largestDouble), DBL_MAX},
        {"smallest subnormal", u"0." + std::u16string(323, u'0') + u"5", 4.9406564584124654e-324},
        {"underflow", u"-0." + std::u16string(400, u'0') + u"1", 0.0},
        {"two separators", u"1.2.3", 0.0},
        {"sign alone", u"-", 0.0},
        {"two signs", u"+-5", 0.0},
        {"empty", u"", 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The comparison is exact, as a tolerance would hide a wrong tie. It treats -0.0 and 0.0
        // as equal, so the underflow row holds for either sign of zero.
        EXPECT_EQ(readRate(row.text, kExample), row.value);
    }

    struct Overflow {
        const char* name;
        std::u16string text;
    };
    const Overflow overflows[] = {
        {"one and 309 zeros", u"1" + std::u16string(309, u'0')},
        {"halfway beyond the largest", u16(halfwayBeyond)},
        {"negative", u"-" + std::u16string(400, u'9')},
        {"1 MiB of digits", std::u16string(1 << 20, u'7')},
    };
    for (const Overflow& row : overflows) {
        SCOPED_TRACE(row.name);
        // Written as try and catch, not EXPECT_THROW, because the message is checked too.
        // ADD_FAILURE records a missing exception and lets the loop go on to the next row.
        try {
            readRate(row.text, kExample);
            ADD_FAILURE() << "no overflow";
        } catch (const std::overflow_error& e) {
            EXPECT_STREQ(e.what(), "Floating point overflow");
        }
    }
}

// Rounds to cents, each 100 units of an Amount, with halves to even: 1250 is 12.5 cents and shows
// $0.12, while 1251 shows $0.13. The sign is decided after rounding, so -50, half a cent, appears
// as $0.00 without a minus.
TEST(ShowAmount, RoundsToCentsHalvesToEven) {
    struct Row {
        const char* name;
        Amount amount;
        std::u16string_view shown;
    };
    const Row rows[] = {
        {"half to even down", 10050, u"$1.00"},
        {"half to even up", 10150, u"$1.02"},
        {"half to even 2.675", 26750, u"$2.68"},
        {"eighth", 1250, u"$0.12"},
        {"just above half", 1251, u"$0.13"},
        {"grouped", 12345000, u"$1,234.50"},
        {"zero", 0, u"$0.00"},
        {"negative half rounds to zero, shown unsigned", -50, u"$0.00"},
        {"negative cent", -51, u"-$0.01"},
        {"negative", -12345000, u"-$1,234.50"},
        {"four groups", 12345678900000, u"$1,234,567,890.00"},
        {"largest", kMaxAmount, u"$922,337,203,685,477.58"},
        {"smallest", kMinAmount, u"-$922,337,203,685,477.58"},
        {"14.8936 set by the calculation", 148936, u"$14.89"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(formatAmount(row.amount, kExample), row.shown);
    }
}

TEST(ShowAmount, EveryCurrencyLayout) {
    struct Row {
        int positiveCode;
        int negativeCode;
        std::u16string_view positive;
        std::u16string_view negative;
    };
    // The first rows vary both codes; after that the positive code stays 0 while the negative one
    // runs through the remaining layouts. Codes out of range take the nearest valid layout: 4 acts
    // as 3, 16 as 15 and -1 as 0.
    const Row rows[] = {
        {0, 0, u"$1,234.50", u"($1,234.50)"},    {1, 1, u"1,234.50$", u"-$1,234.50"},
        {2, 2, u"$ 1,234.50", u"$-1,234.50"},    {3, 3, u"1,234.50 $", u"$1,234.50-"},
        {0, 4, u"$1,234.50", u"(1,234.50$)"},    {0, 5, u"$1,234.50", u"-1,234.50$"},
        {0, 6, u"$1,234.50", u"1,234.50-$"},     {0, 7, u"$1,234.50", u"1,234.50$-"},
        {0, 8, u"$1,234.50", u"-1,234.50 $"},    {0, 9, u"$1,234.50", u"-$ 1,234.50"},
        {0, 10, u"$1,234.50", u"1,234.50 $-"},   {0, 11, u"$1,234.50", u"$ 1,234.50-"},
        {0, 12, u"$1,234.50", u"$ -1,234.50"},   {0, 13, u"$1,234.50", u"1,234.50- $"},
        {0, 14, u"$1,234.50", u"($ 1,234.50)"},  {0, 15, u"$1,234.50", u"(1,234.50 $)"},
        {4, 16, u"1,234.50 $", u"(1,234.50 $)"}, // codes above the range
        {-1, -1, u"$1,234.50", u"($1,234.50)"},  // codes below it
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "codes " << row.positiveCode << "/" << row.negativeCode);
        // A fresh copy for each row, so only the two layout codes differ from the example
        // settings.
        RegionalSettings settings = kExample;
        settings.positiveCurrencyFormat = row.positiveCode;
        settings.negativeCurrencyFormat = row.negativeCode;
        EXPECT_EQ(formatAmount(12345000, settings), row.positive);
        EXPECT_EQ(formatAmount(-12345000, settings), row.negative);
    }
}

TEST(ShowAmount, RegionalSeparatorsAndSymbols) {
    struct Row {
        const char* name;
        RegionalSettings settings;
        std::u16string_view shown;
    };
    // A NUL thousands separator means no grouping. The last symbol contains characters that could
    // be mistaken for parts of a layout; it must come out unchanged inside the brackets that mark
    // the negative.
    const Row rows[] = {
        {"no thousands separator", {u"", 0, 1, u'\0', u'.'}, u"-1234567.00"},
        {"narrow no-break space, comma, symbol after",
         {u"\u20ac", 3, 8, u'\u202f', u','},
         u"-1\u202f234\u202f567,00 \u20ac"},
        {"apostrophe, symbol of three letters",
         {u"CHF", 2, 2, u'\u2019', u'.'},
         u"CHF-1\u2019234\u2019567.00"},
        {"symbol holding layout letters", {u"SN(", 0, 0, u',', u'.'}, u"(SN(1,234,567.00)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(formatAmount(-12345670000, row.settings), row.shown);
    }
}

// Rates are rounded twice: to 18 significant digits with halves to even, then to two decimals with
// halves away from zero. So 0.125 shows 0.13, where the amount 1250 shows $0.12. At
// 1000000000000000.125 the 18 digits already end at the second decimal, so the first rounding
// decides and gives .12.
TEST(ShowRate, TwoDecimalsHalvesUpOnEighteenDigits) {
    struct Row {
        const char* name;
        double rate;
        std::u16string_view shown;
        std::u16string_view plain;
    };
    const Row rows[] = {
        {"eighth rounds up", 0.125, u"0.13", u"0.13"},
        {"17.555 lies below the half", 17.555, u"17.55", u"17.55"},
        {"1.005 lies below the half", 1.005, u"1.00", u"1.00"},
        {"2.675 lies below the half", 2.675, u"2.67", u"2.67"},
        {"negative half up in magnitude", -0.125, u"-0.13", u"-0.13"},
        {"trailing zero kept", 17.5, u"17.50", u"17.50"},
        {"grouped", 1000.0, u"1,000.00", u"1000.00"},
        {"zero", 0.0, u"0.00", u"0.00"},
        {"negative zero unsigned", -0.0, u"0.00", u"0.00"},
        {"tiny negative unsigned", -0.004, u"0.00", u"0.00"},
        {"negative cent", -0.005, u"-0.01", u"-0.01"},
        {"tiny subnormal", 4.9406564584124654e-324, u"0.00", u"0.00"},
        // Ties at the 18th digit go to even before the two-decimal rounding.
        {"eighteen-digit tie to even then down", 1000000000000000.125, u"1,000,000,000,000,000.12",
         u"1000000000000000.12"},
        {"eighteen-digit tie to even then up", 1000000000000000.375, u"1,000,000,000,000,000.38",
         u"1000000000000000.38"},
        {"eighteen-digit tie to even, .625", 1000000000000000.625, u"1,000,000,000,000,000.62",
         u"1000000000000000.62"},
        {"largest below the exponent form", 999999999999999872.0, u"999,999,999,999,999,872.00",
         u"999999999999999872.00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(formatRate(row.rate, kExample), row.shown);
        EXPECT_EQ(plainShownRate(row.rate, kExample), row.plain);
    }
}

// From 10^18 the shown rate has up to 18 significant digits, no grouping and no fixed decimals.
// The plain form pads the same digits with zeros instead: the largest double gives 18 digits, 291
// zeros and ".00". Since 17 digits are enough to identify a double, reading that text gives the
// same rate, even for the largest double, whose rounded text lies slightly above it.
TEST(ShowRate, ExponentFormFromTenToTheEighteen) {
    struct Row {
        const char* name;
        double rate;
        std::u16string_view shown;
        // Owned, not a view, because the rows join temporary strings; a view of one would dangle
        // once the table is built.
        std::u16string plain;
    };
    const Row rows[] = {
        {"ten to the eighteen", 1e18, u"1E18", u"1" + std::u16string(18, u'0') + u".00"},
        {"one and a half", 1.5e20, u"1.5E20", u"15" + std::u16string(19, u'0') + u".00"},
        {"negative", -1e18, u"-1E18", u"-1" + std::u16string(18, u'0') + u".00"},
        {"trailing zeros of the eighteen dropped", 1180591620717411303424.0,
         u"1.1805916207174113E21", u"11805916207174113" + std::u16string(5, u'0') + u".00"},
        {"largest double", DBL_MAX, u"1.79769313486231571E308",
         u"179769313486231571" + std::u16string(291, u'0') + u".00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(formatRate(row.rate, kExample), row.shown);
        EXPECT_EQ(plainShownRate(row.rate, kExample), row.plain);
        // Leaving the field unedited stores the plain text; it must read back as the same rate.
        EXPECT_EQ(readRate(row.plain, kExample), row.rate);
    }
    RegionalSettings comma = kCommaDecimal;
    // The exponent form also takes its decimal separator from the settings.
    EXPECT_EQ(formatRate(1.5e20, comma), u"1,5E20");
}

TEST(ShowRate, RegionalSeparatorsAndTheSwitchedExample) {
    // 17.50 restored after the switch to a decimal comma stores 1750, shown as 1.750,00.
    const std::u16string stored = filterStoredText(u"17.50", kCommaDecimal, u',');
    EXPECT_EQ(formatRate(readRate(stored, kCommaDecimal), kCommaDecimal), u"1.750,00");
    EXPECT_EQ(formatRate(1234567.5, {u"", 0, 0, u'\0', u'.'}), u"1234567.50");
}

// Infinity and NaN throw different types. overflow_error is a runtime_error and domain_error a
// logic_error, so a handler for runtime_error alone would miss NaN.
TEST(ShowRate, NonFiniteCannotBeShown) {
    EXPECT_THROW(formatRate(std::numeric_limits<double>::infinity(), kExample),
                 std::overflow_error);
    EXPECT_THROW(plainShownRate(-std::numeric_limits<double>::infinity(), kExample),
                 std::overflow_error);
    EXPECT_THROW(formatRate(std::numeric_limits<double>::quiet_NaN(), kExample), std::domain_error);
}

// The shown amount without symbol, grouping or layout, in a form readAmount accepts. A negative
// keeps its minus even where the layout uses brackets, which the character rule would drop along
// with the sign.
TEST(PlainShownAmount, SignDigitsSeparatorTwoDecimals) {
    struct Row {
        const char* name;
        Amount amount;
        RegionalSettings settings;
        std::u16string_view plain;
        // The amount after rounding to cents, not the original: 1000050 is written as 100.00 and
        // reads back as 1000000.
        Amount readsAs;
    };
    const Row rows[] = {
        {"negative", -12345000, kExample, u"-1234.50", -12345000},
        {"bracket layout does not matter",
         -12345000,
         {u"$", 0, 0, u',', u'.'},
         u"-1234.50",
         -12345000},
        {"zero", 0, kExample, u"0.00", 0},
        {"rounds to zero, unsigned", -50, kExample, u"0.00", 0},
        {"rounded as shown", 1000050, kExample, u"100.00", 1000000},
        {"no grouping", 12345678900000, kExample, u"1234567890.00", 12345678900000},
        {"decimal comma", 12345000, kCommaDecimal, u"1234,50", 12345000},
        {"smallest", kMinAmount, kExample, u"-922337203685477.58", -9223372036854775800},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plainShownAmount(row.amount, row.settings), row.plain);
        EXPECT_EQ(readAmount(row.plain, row.settings), row.readsAs);
    }
}

TEST(PlainAmountText, FifteenSignificantDigits) {
    struct Row {
        const char* name;
        Amount amount;
        std::u16string_view text;
    };
    // Near the top of the range doubles are 0.125 apart. The threshold amount,
    // 922337203685477.4375, lies midway between .375 and .5; as a double it becomes .5, which
    // would round up to 922337203685478 and not fit. That is why rounding toward zero starts
    // there, while one unit less still goes down by itself.
    const Row rows[] = {
        {"set by the calculation", 148936, u"14.8936"},
        {"zero", 0, u"0"},
        {"smallest step", 1, u"0.0001"},
        {"negative smallest step", -1, u"-0.0001"},
        {"whole", 10000, u"1"},
        {"trailing zeros dropped", -12345000, u"-1234.5"},
        {"below 10^11 exact", 999999999999999, u"99999999999.9999"},
        {"15 digits, rounded", 1234567890123456789, u"123456789012346"},
        // 1234567890123.125 is a double; its 16th digit is a 5: away from zero, not to even.
        {"half away from zero", 12345678901231250, u"1234567890123.13"},
        {"negative half away from zero", -12345678901231250, u"-1234567890123.13"},
        // Rounding up here would give 922337203685478, beyond the amount range.
        {"largest, toward zero", kMaxAmount, u"922337203685477"},
        {"smallest, toward zero", kMinAmount, u"-922337203685477"},
        {"threshold, toward zero", 9223372036854774375, u"922337203685477"},
        {"below the threshold", 9223372036854774374, u"922337203685477"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plainAmountText(row.amount, kExample), row.text);
    }
    EXPECT_EQ(plainAmountText(-12345000, kCommaDecimal), u"-1234,5");
}

// No exponent is used at any size: 1e20 is written with all its zeros here, whereas formatRate
// switches to an exponent. Negative zero loses its sign.
TEST(PlainNumberText, FifteenSignificantDigitsOfAnyDouble) {
    struct Row {
        const char* name;
        double value;
        std::u16string_view text;
    };
    const Row rows[] = {
        {"a quotient set directly", 14.893617021276595, u"14.8936170212766"},
        {"zero", 0.0, u"0"},
        {"negative zero", -0.0, u"0"},
        {"tenth", 0.1, u"0.1"},
        {"small", 0.00001, u"0.00001"},
        {"negative", -2.5, u"-2.5"},
        {"half away from zero", 1234567890123.125, u"1234567890123.13"},
        {"rounded up to a power of ten", 9999999999999999.0, u"10000000000000000"},
        {"beyond 15 digits", 123456789012345678.0, u"123456789012346000"},
        {"large", 1e20, u"100000000000000000000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plainNumberText(row.value, kExample), row.text);
        // Compared with std::stod of the same text, not with row.value, because 15 digits may not
        // identify the double: 14.893617021276595 is written as 14.8936170212766. Narrowing to
        // char is harmless for these ASCII texts.
        EXPECT_EQ(readRate(row.text, kExample),
                  std::stod(std::string(row.text.begin(), row.text.end())));
    }
    EXPECT_THROW(plainNumberText(std::numeric_limits<double>::infinity(), kExample),
                 std::overflow_error);
}

// Below 10^11 an amount's text is written from its own decimals; it must be the text of its
// double, as for every other amount.
TEST(PlainAmountText, ExactDecimalsAreTheDoublesText) {
    // The fixed seed gives the same sequence on each run, so a failing amount can be reproduced.
    std::mt19937_64 random(15122026);
    // 99999999999.9999 is the largest amount below this, with 15 significant digits in all, so
    // nothing has to be rounded away.
    constexpr Amount kExactBelow = 1'000'000'000'000'000;
    // Amounts on both sides of a change in the number of digits, where leading or trailing zeros
    // are easily miscounted.
    std::vector<Amount> amounts = {1, 9, 10, 99999, 100000, kExactBelow - 1, kExactBelow / 10 - 1};
    // Gives 10, 73, 703 and so on up to 700000000000003, amounts with long runs of inner zeros.
    // The loop ends before the scale could overflow.
    for (Amount scale = 1; scale < kExactBelow; scale *= 10)
        amounts.push_back(scale * 7 + 3);
    for (int i = 0; i < 20000; ++i) {
        const Amount magnitude =
            static_cast<Amount>(random() % static_cast<std::uint64_t>(kExactBelow));
        // The draw is below 2^50, so a shift of up to 47 bits leaves sizes down to a few units or
        // zero. Without it, nearly all draws would have 14 or 15 digits.
        amounts.push_back(magnitude >> (random() % 48)); // all sizes, not only the largest
    }
    for (const Amount a : amounts) {
        for (const Amount amount : {a, -a}) {
            // Compares the two ways to the text, from the amount directly and through its double.
            // ASSERT stops at the first mismatch and prints the amount, instead of reporting tens
            // of thousands.
            ASSERT_EQ(plainAmountText(amount, kExample),
                      plainNumberText(extended::amountToDouble(amount), kExample))
                << amount;
        }
    }
}

// Set Value then Read Value gives the amount back below 10^11, and its 15 significant digits
// (never zero) above.
TEST(PlainAmountText, ReadsBackAsTheAmount) {
    std::mt19937_64 random(20261215);
    constexpr Amount kExactBelow = 1'000'000'000'000'000; // 10^11 in ten-thousandths
    // The threshold from the table above; the negative side mirrors it.
    constexpr Amount kTowardZeroFrom = 9223372036854774375;
    for (int i = 0; i < 20000; ++i) {
        // The remainder runs from 0 to 2 * kExactBelow - 2, so the shift gives a range symmetric
        // about zero, from -(kExactBelow - 1) to kExactBelow - 1.
        const Amount exact =
            static_cast<Amount>(random() % (2 * kExactBelow - 1)) - kExactBelow + 1;
        ASSERT_EQ(readAmount(plainAmountText(exact, kExample), kExample), exact) << exact;

        // Uses all 64 bits, so negative amounts and sizes close to the limits come up as well.
        const Amount any = static_cast<Amount>(random());
        const Amount back = readAmount(plainAmountText(any, kExample), kExample);
        // Converted to double before fabs, because the magnitude of the smallest amount does not
        // fit an Amount.
        const double magnitude = std::fabs(static_cast<double>(any));
        // Half a unit of the 15th digit (all of it where the text is rounded toward zero), plus
        // half a step of the double that the amount became, all in ten-thousandths.
        const double unit = std::pow(10.0, std::floor(std::log10(magnitude)) - 14);
        // Here the text may be off by nearly a whole unit of its last digit: the largest amount
        // loses .5807, more than half of 1.
        const bool towardZero = any >= kTowardZeroFrom || any <= -kTowardZeroFrom;
        // The spacing of doubles around the amount in whole units, scaled back to ten-thousandths.
        // Around 9 * 10^14 it is 0.125, or 1250, which with a unit of 10000 gives a tolerance of
        // 5625, or 10625 where the text is rounded toward zero.
        const double doubleStep = std::ldexp(1.0, std::ilogb(magnitude / 1e4) - 52) * 1e4;
        const double tolerance = (towardZero ? unit : unit / 2) + doubleStep / 2;
        // readAmount gives 0 for text it cannot fit, so this catches a text rounded up beyond the
        // range.
        ASSERT_NE(back, 0) << any;
        // Both have the same sign, so the difference cannot overflow.
        const Amount difference = back > any ? back - any : any - back;
        ASSERT_LE(static_cast<double>(difference), tolerance) << any;
    }
}

} // namespace
} // namespace dorvane
