/*
 * Checks that bytes in a named character set decode to UTF-16, and that settings read from
 * single-byte locales arrive decoded. One table feeds bytes straight to textFromCodeset; the other
 * takes a locale through lookup by name, lookup through the process locale, formatting an amount
 * and reading it back. The locale tests change process-wide state, so LOCPATH has to be set before
 * a locale is loaded.
 */
#include "codeset_text.h"
#include "number_text.h"
#include "regional_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <locale.h>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace dorvane {
namespace {

struct BytesRow {
    const char* what;
    std::string_view bytes;
    const char* codeset;
    // nullopt means the bytes are refused as a whole: a truncated sequence must not yield partial
    // or empty text.
    std::optional<std::u16string> text;
};

// Byte 0xA0 is a character in ISO-8859-1 but a lone continuation byte in UTF-8, so a decoder that
// ignored the set's name would fail a row. Pure ASCII has to decode even when the set is unknown.
const BytesRow kBytes[] = {
    {"ASCII in any set", "EUR", "ISO-8859-1", u"EUR"},
    {"ASCII in a set nobody knows", ",", "NO-SUCH-SET", u","},
    {"UTF-8 euro sign", "\xE2\x82\xAC", "UTF-8", u"\u20AC"},
    {"UTF-8 narrow no-break space", "\xE2\x80\xAF", "UTF-8", u"\u202F"},
    {"UTF-8 Saudi riyal", "\xD8\xB1.\xD8\xB3", "UTF-8", u"\u0631.\u0633"},
    {"UTF-8 beyond 16 bits", "\xF0\x9F\x92\xB6", "UTF-8", u"\U0001F4B6"},
    {"UTF-8 overlong full stop", "\xC0\xAE", "UTF-8", std::nullopt},
    {"UTF-8 cut short", "\xE2\x82", "UTF-8", std::nullopt},
    {"UTF-8 surrogate", "\xED\xA0\x80", "UTF-8", std::nullopt},
    {"Latin-1 no-break space", "\xA0", "ISO-8859-1", u"\u00A0"},
    {"Latin-1 currency sign", "\xA4", "ISO-8859-1", u"\u00A4"},
    {"Latin-9 euro sign, the same byte", "\xA4", "ISO-8859-15", u"\u20AC"},
    {"KOI8-R rouble", "\xD2\xD5\xC2", "KOI8-R", u"\u0440\u0443\u0431"},
    {"KOI8-R no-break space", "\x9A", "KOI8-R", u"\u00A0"},
    {"Latin-1 read as UTF-8", "\xA0", "UTF-8", std::nullopt},
    {"a byte the set leaves undefined", "\xCA", "CP1255", std::nullopt},
    {"beyond ASCII in the C locale's set", "\xA0", "ANSI_X3.4-1968", std::nullopt},
    {"a set nobody knows", "\xA0", "NO-SUCH-SET", std::nullopt},
    {"no set named", "\xA0", nullptr, std::nullopt},
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the row's namespace. The
// instantiation below numbers its tests, which leaves this text to identify a failing row.
void PrintTo(const BytesRow& row, std::ostream* os) { *os << row.what; }

class CodesetText : public testing::TestWithParam<BytesRow> {};

TEST_P(CodesetText, DecodesInTheNamedSet) {
    const BytesRow& row = GetParam();
    EXPECT_EQ(textFromCodeset(row.bytes, row.codeset), row.text);
}

INSTANTIATE_TEST_SUITE_P(Table, CodesetText, testing::ValuesIn(kBytes));

struct LocaleRow {
    const char* name;
    RegionalSettings settings;
    std::u16string_view display; // of -1234567.5
};

// Compiled by generate_locales.sh from the C library's sources; their strings are in the
// locale's own single-byte set.
const LocaleRow kSingleByteLocales[] = {
    {"fr_FR.ISO-8859-1", {u"EUR", 3, 8, u'\u00A0', u','}, u"-1\u00A0234\u00A0567,50 EUR"},
    {"ru_RU.KOI8-R",
     {u"\u0440\u0443\u0431", 3, 8, u'\u00A0', u','},
     u"-1\u00A0234\u00A0567,50 \u0440\u0443\u0431"},
    {"de_DE.ISO-8859-15@euro", {u"\u20AC", 3, 8, u'.', u','}, u"-1.234.567,50 \u20AC"},
};

void PrintTo(const LocaleRow& row, std::ostream* os) { *os << row.name; }

class SingleByteLocale : public testing::TestWithParam<LocaleRow> {
protected:
    static void SetUpTestSuite() {
        // Only the generated locales and "C" are needed here.
        ASSERT_EQ(setenv("LOCPATH", DORVANE_GENERATED_LOCALES, 1), 0);
    }
};

TEST_P(SingleByteLocale, IsDecodedFromItsCharacterSet) {
    const LocaleRow& row = GetParam();
    // Loaded only to tell a locale that was not generated from one decoded wrongly; newlocale
    // leaves the process locale alone.
    const locale_t probe = newlocale(LC_ALL_MASK, row.name, static_cast<locale_t>(nullptr));
    ASSERT_NE(probe, static_cast<locale_t>(nullptr))
        << row.name << " not found in " << DORVANE_GENERATED_LOCALES
        << " (ctest -R generate_locales makes it)";
    freelocale(probe);

    const RegionalSettings settings = regionalSettingsFromLocale(row.name);
    EXPECT_EQ(settings, row.settings);
    // The program reads the locale the process has set from the environment.
    ASSERT_EQ(setenv("LC_ALL", row.name, 1), 0);
    ASSERT_NE(setlocale(LC_ALL, ""), nullptr);
    EXPECT_EQ(regionalSettingsFromProcessLocale(), settings);
    // Back to "C" before formatting, so the steps below have to take their separators from the
    // settings passed in.
    setlocale(LC_ALL, "C");
    unsetenv("LC_ALL");

    // A shown amount pasted back reads as itself: separators and symbol drop out.
    constexpr Amount kAmount = -12345675000;
    // -12345675000 ten-thousandths is -1234567.5. Its last two decimals are zero, so showing ",50"
    // loses nothing and the round trip can be exact.
    const std::u16string display = formatAmount(kAmount, settings);
    EXPECT_EQ(display, row.display);
    const std::u16string stored = filterStoredText(display, settings, settings.decimalSeparator);
    EXPECT_EQ(readAmount(stored, settings), kAmount);
}

INSTANTIATE_TEST_SUITE_P(Generated, SingleByteLocale, testing::ValuesIn(kSingleByteLocales),
                         [](const testing::TestParamInfo<LocaleRow>& row) {
                             // GoogleTest accepts only letters, digits and underscores here:
                             // "ru_RU.KOI8-R" becomes "ru_RU_KOI8_R". A locale name with other
                             // punctuation needs it added to the condition.
                             std::string name = row.param.name;
                             for (char& c : name)
                                 if (c == '.' || c == '-' || c == '@')
                                     c = '_';
                             return name;
                         });

} // namespace
} // namespace dorvane
