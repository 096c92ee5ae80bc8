#include "regional_settings.h"

#include "codeset_text.h"

#include <array>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <optional>
#include <string_view>

namespace dorvane {

namespace {

constexpr char16_t kThousandsFallback = u',';
constexpr char16_t kDecimalFallback = u'.';

// The C library describes a currency layout by three numbers per sign: whether the symbol comes
// first (cs_precedes 0 or 1), where a blank goes (sep_by_space 0 to 2) and where the sign goes
// (sign_posn 0 to 4: brackets, before all, after all, just before the symbol, just after it).
// These tables give the layout code for each; the comments show the layout that the C library's
// strfmon makes of it (S the symbol, N the number), with "~" where no code matches exactly and the
// nearest is taken: the same order of sign, symbol and number, with one blank dropped.
using LayoutTable = std::array<std::array<std::array<int, 5>, 3>, 2>; // [cs][sep][posn]

// Positive amounts carry no sign here, so only the blank between symbol and number matters;
// brackets around positive amounts (posn 0) are not kept. With sep_by_space 2 the blank goes
// between the sign and the symbol, which separates symbol and number only when the sign stands
// between them.
constexpr LayoutTable kPositiveLayouts = {{
    // symbol after the number
    {{
        {1, 1, 1, 1, 1}, // NS
        {3, 3, 3, 3, 3}, // N S
        {1, 1, 1, 3, 1}, // NS, except posn 3: N S
    }},
    // symbol before the number
    {{
        {0, 0, 0, 0, 0}, // SN
        {2, 2, 2, 2, 2}, // S N
        {0, 0, 0, 0, 2}, // SN, except posn 4: S N
    }},
}};

constexpr LayoutTable kNegativeLayouts = {{
    // symbol after the number
    {{
        // (NS)  -NS  NS-  N-S  NS-
        {4, 5, 7, 6, 7},
        // (N S)  -N S  N S-  ~N -S  N S-
        {15, 8, 10, 6, 10},
        // (NS)  -NS  ~NS -  N- S  ~NS -
        {4, 5, 7, 13, 7},
    }},
    // symbol before the number
    {{
        // (SN)  -SN  SN-  -SN  S-N
        {0, 1, 3, 1, 2},
        // (S N)  -S N  S N-  -S N  ~S- N
        {14, 9, 11, 9, 2},
        // (SN)  ~- SN  SN-  ~- SN  S -N
        {0, 1, 3, 1, 12},
    }},
}};

struct LocaleHandle {
    locale_t locale;
    explicit LocaleHandle(const char* name)
        : locale(newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr))) {}
    ~LocaleHandle() {
        if (locale != static_cast<locale_t>(nullptr))
            freelocale(locale);
    }
    LocaleHandle(const LocaleHandle&) = delete;
    LocaleHandle& operator=(const LocaleHandle&) = delete;
};

// Puts the calling thread (only it) under a locale for the scope's life. nl_langinfo_l would need
// no switch, but in statically linked programs glibc answers it from the C locale.
class ThreadLocaleScope {
public:
    explicit ThreadLocaleScope(locale_t locale)
        : m_previous(uselocale(locale)) {}
    ~ThreadLocaleScope() { uselocale(m_previous); }
    ThreadLocaleScope(const ThreadLocaleScope&) = delete;
    ThreadLocaleScope& operator=(const ThreadLocaleScope&) = delete;

private:
    locale_t m_previous;
};

// A separator: the one character of the text, none for an empty text when that is allowed, or
// the fallback. A character outside the 16-bit range cannot be one unit and takes the fallback.
char16_t separatorOf(const std::optional<std::u16string>& text, char16_t whenEmpty,
                     char16_t fallback) {
    if (!text)
        return fallback;
    if (text->empty())
        return whenEmpty;
    if (text->size() == 1 && ((*text)[0] < 0xD800 || (*text)[0] > 0xDFFF))
        return (*text)[0];
    return fallback;
}

// A one-byte monetary flag, or nullopt when the locale leaves it unspecified (CHAR_MAX).
std::optional<std::size_t> flagOf(nl_item item, std::size_t largest) {
    const auto value = static_cast<unsigned char>(*nl_langinfo(item));
    if (value > largest)
        return std::nullopt;
    return value;
}

// The layout code for one sign, or 0 when the locale gives no layout for it.
int layoutCode(const LayoutTable& table, nl_item csPrecedes, nl_item sepBySpace, nl_item signPosn) {
    const auto cs = flagOf(csPrecedes, 1);
    const auto sep = flagOf(sepBySpace, 2);
    const auto posn = flagOf(signPosn, 4);
    if (!cs || !sep || !posn)
        return 0;
    return table[*cs][*sep][*posn];
}

// The settings under `locale` (a locale object or LC_GLOBAL_LOCALE).
RegionalSettings readRegionalSettings(locale_t locale) {
    RegionalSettings settings;
    const ThreadLocaleScope scope(locale);
    // The categories may come from locales of different character sets (LC_MONETARY=de_DE.UTF-8
    // with LANG=C), so each text is decoded from its own category's set.
    const char* monetarySet = nl_langinfo(_NL_MONETARY_CODESET);
    const char* numericSet = nl_langinfo(_NL_NUMERIC_CODESET);
    const auto monetary = [&](nl_item i) { return textFromCodeset(nl_langinfo(i), monetarySet); };
    const auto numeric = [&](nl_item i) { return textFromCodeset(nl_langinfo(i), numericSet); };

    settings.currencySymbol = monetary(CURRENCY_SYMBOL).value_or(u"");
    settings.positiveCurrencyFormat =
        layoutCode(kPositiveLayouts, P_CS_PRECEDES, P_SEP_BY_SPACE, P_SIGN_POSN);
    settings.negativeCurrencyFormat =
        layoutCode(kNegativeLayouts, N_CS_PRECEDES, N_SEP_BY_SPACE, N_SIGN_POSN);
    const Separators separators = separatorsFrom(numeric(THOUSEP), numeric(RADIXCHAR));
    settings.thousandsSeparator = separators.thousands;
    settings.decimalSeparator = separators.decimal;
    return settings;
}

} // namespace

Separators separatorsFrom(const std::optional<std::u16string>& thousands,
                          const std::optional<std::u16string>& decimal) {
    Separators separators{separatorOf(thousands, u'\0', kThousandsFallback),
                          separatorOf(decimal, kDecimalFallback, kDecimalFallback)};
    // One character as both would make a shown amount ambiguous ("1,234,00" reads back as
    // zero). The decimal separator decides how numbers are read, so the thousands one gives way:
    // to the usual comma, or to no grouping when the comma is the decimal separator.
    if (separators.thousands == separators.decimal)
        separators.thousands =
            separators.decimal == kThousandsFallback ? u'\0' : kThousandsFallback;
    return separators;
}

RegionalSettings exampleRegionalSettings() { return {u"$", 0, 1, u',', u'.'}; }

RegionalSettings regionalSettingsFromLocale(const char* localeName) {
    const LocaleHandle handle(localeName != nullptr ? localeName : "");
    if (handle.locale == static_cast<locale_t>(nullptr))
        return RegionalSettings{};
    return readRegionalSettings(handle.locale);
}

RegionalSettings regionalSettingsFromProcessLocale() {
    // A process still in "C" may have asked for the environment's locale and failed, which
    // gives the defaults: only the environment can tell, so it is read.
    const char* name = setlocale(LC_ALL, nullptr);
    if (name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0)
        return regionalSettingsFromLocale("");
    return readRegionalSettings(LC_GLOBAL_LOCALE);
}

} // namespace dorvane
