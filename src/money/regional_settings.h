#pragma once

#include <optional>
#include <string>

namespace dorvane {

// The five regional settings that showing, reading and the character rule use. Passed by value
// into every call; nothing in the logic reads the locale behind the caller's back.
struct RegionalSettings {
    std::u16string currencySymbol;      // may be empty
    int positiveCurrencyFormat = 0;     // layout code 0 to 3
    int negativeCurrencyFormat = 0;     // layout code 0 to 15
    char16_t thousandsSeparator = u','; // u'\0' when the locale groups without one
    char16_t decimalSeparator = u'.';

    bool operator==(const RegionalSettings&) const = default;
};

struct Separators {
    char16_t thousands; // u'\0' for none
    char16_t decimal;
};

// The separators from a locale's texts for them, decoded (nullopt: not valid in the locale's
// character set). An empty thousands text means no grouping; an invalid one, or one longer than
// one character, gives ","; such a decimal text, or an empty one, gives ".". When both come out
// as one character, the thousands separator becomes "," or, where "," is the decimal one, none.
Separators separatorsFrom(const std::optional<std::u16string>& thousands,
                          const std::optional<std::u16string>& decimal);

// "$", positive layout 0, negative layout 1, comma, full stop.
RegionalSettings exampleRegionalSettings();

// Reads the settings of the named locale, or of the user's environment for "". Never throws: a
// locale that cannot be loaded gives the defaults of a RegionalSettings{}.
RegionalSettings regionalSettingsFromLocale(const char* localeName = "");

// The same as regionalSettingsFromLocale("") once the process has set its locale from the
// environment (setlocale(LC_ALL, ""), as QApplication does at start), without resolving the
// environment's locale names a second time.
RegionalSettings regionalSettingsFromProcessLocale();

} // namespace dorvane
