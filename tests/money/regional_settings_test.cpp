/*
 * Checks the settings read from a C library locale against a table and against the library's own
 * display of a negative amount. Each row goes through regionalSettingsFromLocale and formatAmount;
 * placement then reduces that display and the strfmon_l text to short shapes, so only the order of
 * sign, symbol and number is compared. Further tests cover the choice of separators, an unknown
 * locale name, the environment and the process locale. The last two change state the whole process
 * shares, so each sets the variables it depends on before reading. A test whose probed locale is
 * missing on the machine is skipped.
 */
#include "number_text.h"
#include "regional_settings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <locale.h>
#include <monetary.h>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace dorvane {
namespace {

// The settings are what reading the locale must give; negativeDisplay is what formatAmount must
// make of the settings actually read. The rows also show what a negative layout number means: 8
// gives "-1.234,50 €" and 12 gives "€ -1.234,50".
struct LocaleRow {
    const char* name;
    RegionalSettings settings;
    std::u16string_view negativeDisplay; // of -1234.5
    bool hasLayout;                      // false where the locale leaves the layout unspecified
};

// The settings of each locale as Debian 12's C library defines them.
const LocaleRow kLocales[] = {
    {"C", {u"", 0, 0, u'\0', u'.'}, u"(1234.50)", false},
    {"en_US.UTF-8", {u"$", 0, 1, u',', u'.'}, u"-$1,234.50", true},
    {"en_GB.UTF-8", {u"\u00a3", 0, 1, u',', u'.'}, u"-\u00a31,234.50", true},
    {"de_DE.UTF-8", {u"\u20ac", 3, 8, u'.', u','}, u"-1.234,50 \u20ac", true},
    {"de_CH.UTF-8", {u"CHF", 2, 2, u'\u2019', u'.'}, u"CHF-1\u2019234.50", true},
    {"fr_FR.UTF-8", {u"\u20ac", 3, 8, u'\u202f', u','}, u"-1\u202f234,50 \u20ac", true},
    {"nl_NL.UTF-8", {u"\u20ac", 2, 12, u'.', u','}, u"\u20ac -1.234,50", true},
    {"pl_PL.UTF-8", {u"z\u0142", 3, 8, u'\u202f', u','}, u"-1\u202f234,50 z\u0142", true},
    {"ja_JP.UTF-8", {u"\uffe5", 0, 2, u',', u'.'}, u"\uffe5-1,234.50", true},
    {"it_IT.UTF-8", {u"\u20ac", 2, 9, u'.', u','}, u"-\u20ac 1.234,50", true},
};

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const LocaleRow& row, std::ostream* os) { *os << row.name; }

// Turns UTF-16 into UTF-8, so that displays can be compared byte by byte with what the C library
// writes in a UTF-8 locale.
std::string utf8(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A surrogate pair is joined into one code point, and ++i consumes its second half. D83D
        // DCB6 gives 0x10000 + 0xF400 + 0xB6 = 0x1F4B6.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        const auto byte = [&](char32_t b) { out.push_back(static_cast<char>(b)); };
        if (c < 0x80) {
            byte(c);
        } else if (c < 0x800) {
            byte(0xC0 | (c >> 6));
            byte(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // The euro sign, 0x20AC, takes this branch: its top four bits give E2, the next six 82
            // and the last six AC.
            byte(0xE0 | (c >> 12));
            byte(0x80 | ((c >> 6) & 0x3F));
            byte(0x80 | (c & 0x3F));
        } else {
            byte(0xF0 | (c >> 18));
            byte(0x80 | ((c >> 12) & 0x3F));
            byte(0x80 | ((c >> 6) & 0x3F));
            byte(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Where sign, brackets, symbol and number stand, blanks ignored: "-SN", "S-N", "(N S)" gives
// "(NS)".
std::string placement(const std::string& display, const std::string& symbol) {
    std::string shape;
    for (std::size_t i = 0; i < display.size();) {
        // The symbol is tried before single characters, so whatever it contains counts as one S.
        // An empty symbol must be ruled out first: it would match at every position without moving
        // i, and the loop would never end.
        if (!symbol.empty() && display.compare(i, symbol.size(), symbol) == 0) {
            shape.push_back('S');
            i += symbol.size();
            continue;
        }
        const char c = display[i++];
        const bool digit = c >= '0' && c <= '9';
        // A digit adds a mark only when the last one is not N already, so "1.234,50" gives a
        // single N and the number of decimals has no effect. Bytes that match neither branch, such
        // as those of a no-break space, leave no mark.
        if (digit && (shape.empty() || shape.back() != 'N'))
            shape.push_back('N'); // the separators between digits are part of the number
        else if (c == '-' || c == '(' || c == ')')
            shape.push_back(c);
    }
    return shape;
}

class LocaleSettings : public testing::TestWithParam<LocaleRow> {};

TEST_P(LocaleSettings, MatchTheCLibrary) {
    const LocaleRow& row = GetParam();
    // The handle shows whether the machine has the locale and later serves strfmon_l. Without this
    // check a missing locale would be read as the defaults and the row would fail instead of being
    // skipped.
    const locale_t locale = newlocale(LC_ALL_MASK, row.name, static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        GTEST_SKIP() << row.name << " is not generated on this machine (scripts/deps does it)";

    const RegionalSettings settings = regionalSettingsFromLocale(row.name);
    EXPECT_EQ(settings.currencySymbol, row.settings.currencySymbol);
    EXPECT_EQ(settings.positiveCurrencyFormat, row.settings.positiveCurrencyFormat);
    EXPECT_EQ(settings.negativeCurrencyFormat, row.settings.negativeCurrencyFormat);
    EXPECT_EQ(settings.thousandsSeparator, row.settings.thousandsSeparator);
    EXPECT_EQ(settings.decimalSeparator, row.settings.decimalSeparator);
    // Amounts count ten-thousandths, so -12345000 is -1234.5, the value strfmon_l formats below.
    const std::u16string display = formatAmount(-12345000, settings);
    EXPECT_EQ(display, row.negativeDisplay);

    // The C library's own currency display places sign and symbol where ours does.
    std::array<char, 128> reference{};
    const auto length = strfmon_l(reference.data(), reference.size(), locale, "%n", -1234.5);
    // Freed before the assertion on length, because a failing ASSERT leaves the test at once.
    freelocale(locale);
    ASSERT_GT(length, 0);
    if (row.hasLayout) {
        const std::string symbol = utf8(settings.currencySymbol);
        EXPECT_EQ(placement(utf8(display), symbol), placement(reference.data(), symbol))
            << "C library: " << reference.data();
    }
}

INSTANTIATE_TEST_SUITE_P(Debian, LocaleSettings, testing::ValuesIn(kLocales),
                         [](const testing::TestParamInfo<LocaleRow>& row) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "de_DE.UTF-8" becomes "de_DE_UTF_8".
                             std::string name = row.param.name;
                             for (char& c : name) {
                                 if (c == '.' || c == '-')
                                     c = '_';
                             }
                             return name;
                         });

// What each pair of separator texts gives; nullopt stands for a text not valid in its locale's
// character set. No row may end with one character as both separators.
TEST(LocaleReading, SeparatorsAreNeverAmbiguous) {
    struct Row {
        const char* what;
        std::optional<std::u16string> thousands;
        std::optional<std::u16string> decimal;
        char16_t expectedThousands;
        char16_t expectedDecimal;
    };
    // The rows pin these rules: a decimal text that is not exactly one 16-bit character becomes a
    // full stop, and an empty thousands text means no grouping. A thousands text that is invalid,
    // longer, or equal to the decimal becomes a comma, or u'\0' when the decimal is a comma
    // itself. The character beyond 16 bits takes two units and so counts as longer.
    const Row rows[] = {
        {"as given", u"\u00A0", u",", u'\u00A0', u','},
        {"no grouping", u"", u",", u'\0', u','},
        {"invalid thousands", std::nullopt, u".", u',', u'.'},
        {"invalid thousands, comma decimal", std::nullopt, u",", u'\0', u','},
        {"longer thousands, comma decimal", u"\u00A0\u00A0", u",", u'\0', u','},
        {"invalid decimal", u".", std::nullopt, u',', u'.'},
        {"empty decimal", u",", u"", u',', u'.'},
        {"longer decimal", u" ", u"::", u' ', u'.'},
        {"both invalid", std::nullopt, std::nullopt, u',', u'.'},
        {"both commas", u",", u",", u'\0', u','},
        {"both full stops", u".", u".", u',', u'.'},
        {"both no-break spaces", u"\u00A0", u"\u00A0", u',', u'\u00A0'},
        {"a character beyond 16 bits", u"\U0001F4B6", u",", u'\0', u','},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Separators separators = separatorsFrom(row.thousands, row.decimal);
        EXPECT_EQ(separators.thousands, row.expectedThousands);
        EXPECT_EQ(separators.decimal, row.expectedDecimal);
    }
}

TEST(LocaleReading, UnknownLocaleGivesTheDefaults) {
    EXPECT_EQ(regionalSettingsFromLocale("xx_NOWHERE.UTF-8"), RegionalSettings{});
}

TEST(LocaleReading, EmptyNameReadsTheEnvironment) {
    // Only probes whether the locale can be loaded; the reading below goes through the environment
    // variables.
    const locale_t probe = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    if (probe == static_cast<locale_t>(nullptr))
        GTEST_SKIP() << "de_DE.UTF-8 is not generated on this machine (scripts/deps does it)";
    freelocale(probe);
    // Only the monetary and numeric categories come from de_DE; everything else stays C.
    ASSERT_EQ(unsetenv("LC_ALL"), 0);
    // LC_ALL outranks the variables of single categories, so it had to be unset above. LANG only
    // fills in the categories that have no variable of their own.
    ASSERT_EQ(setenv("LANG", "C", 1), 0);
    ASSERT_EQ(setenv("LC_MONETARY", "de_DE.UTF-8", 1), 0);
    ASSERT_EQ(setenv("LC_NUMERIC", "de_DE.UTF-8", 1), 0);
    const RegionalSettings settings = regionalSettingsFromLocale("");
    EXPECT_EQ(settings.currencySymbol, u"\u20ac");
    EXPECT_EQ(settings.negativeCurrencyFormat, 8);
    EXPECT_EQ(settings.decimalSeparator, u',');
    EXPECT_EQ(settings.thousandsSeparator, u'.');
}

// Once the process has set its locale from the environment, reading that locale gives what
// reading the environment gives; a process left in "C" (its setlocale failed, or never ran)
// still gets the environment's settings or, when those cannot be loaded, the defaults.
TEST(LocaleReading, ProcessLocaleEqualsTheEnvironment) {
    struct Case {
        const char* what;
        const char* lcAll;          // nullptr: unset
        const char* monetary;       // LC_MONETARY and LC_NUMERIC; nullptr: unset
        bool setFromEnvironment;    // whether setlocale(LC_ALL, "") runs first
        std::u16string_view symbol; // the currency symbol the environment gives
    };
    const Case cases[] = {
        {"German, set", "de_DE.UTF-8", nullptr, true, u"\u20ac"},
        {"Swiss, set", "de_CH.UTF-8", nullptr, true, u"CHF"},
        {"C, set", "C", nullptr, true, u""},
        {"mixed categories, set", nullptr, "en_GB.UTF-8", true, u"\u00a3"},
        {"German, never set", "de_DE.UTF-8", nullptr, false, u"\u20ac"},
        {"unknown locale, set and failed", "xx_NOWHERE.UTF-8", nullptr, true, u""},
    };
    const locale_t probe = newlocale(LC_ALL_MASK, "de_CH.UTF-8", static_cast<locale_t>(nullptr));
    if (probe == static_cast<locale_t>(nullptr))
        GTEST_SKIP() << "de_CH.UTF-8 is not generated on this machine (scripts/deps does it)";
    freelocale(probe);
    // Both calls return 0 on success, so one assertion serves for setting and unsetting.
    const auto setOrUnset = [](const char* name, const char* value) {
        return value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from "C". Otherwise the locale of the case before would remain where
        // setlocale is not called, or where it fails and leaves the locale unchanged.
        ASSERT_NE(setlocale(LC_ALL, "C"), nullptr);
        ASSERT_EQ(setenv("LANG", "C", 1), 0);
        ASSERT_EQ(setOrUnset("LC_ALL", c.lcAll), 0);
        ASSERT_EQ(setOrUnset("LC_MONETARY", c.monetary), 0);
        ASSERT_EQ(setOrUnset("LC_NUMERIC", c.monetary), 0);
        if (c.setFromEnvironment)
            setlocale(LC_ALL, "");
        const RegionalSettings fromEnvironment = regionalSettingsFromLocale("");
        EXPECT_EQ(fromEnvironment.currencySymbol, c.symbol);
        EXPECT_EQ(regionalSettingsFromProcessLocale(), fromEnvironment);
    }
    EXPECT_EQ(regionalSettingsFromLocale("xx_NOWHERE.UTF-8"), RegionalSettings{});
    // Locale and environment outlive the test, so they are cleared for whatever runs next in this
    // process.
    setlocale(LC_ALL, "C");
    unsetenv("LC_ALL");
    unsetenv("LC_MONETARY");
    unsetenv("LC_NUMERIC");
}

} // namespace
} // namespace dorvane
