// Placeholder: the real number texts replace this file.
#include "number_text.h"

namespace dorvane {
bool isCharAccepted(char16_t, std::size_t, std::u16string_view, bool, const RegionalSettings&,
                    char16_t) {
    return true;
}
std::u16string filterStoredText(std::u16string_view text, const RegionalSettings&, char16_t) {
    return std::u16string(text);
}
Amount readAmount(std::u16string_view, const RegionalSettings&) { return 0; }
double readRate(std::u16string_view, const RegionalSettings&) { return 0; }
std::u16string formatAmount(Amount, const RegionalSettings&) { return u"$0.00"; }
std::u16string formatRate(double, const RegionalSettings&) { return u"0.00"; }
std::u16string plainShownAmount(Amount, const RegionalSettings&) { return u"0.00"; }
std::u16string plainShownRate(double, const RegionalSettings&) { return u"0.00"; }
std::u16string plainAmountText(Amount, const RegionalSettings&) { return u"0"; }
} // namespace dorvane
