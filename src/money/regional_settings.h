#pragma once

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
