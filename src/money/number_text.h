#pragma once

#include "amount.h"
#include "regional_settings.h"

#include <string>
#include <string_view>

// The texts of the numeric fields: which characters a field keeps, how a stored text reads as a
// number, and how a number is shown. Every call takes the regional settings in force.
namespace dorvane {

// Whether character `c` may stand at 1-based position `position` of a text, checked against `s`
// (the whole shown text when typing, the text before `position` when storing).
// `replacingSelection` is true when typing over a selection. `creationSeparator` is the decimal
// separator of the field's creation, which stays typeable after a change of settings.
bool isCharAccepted(char16_t c, std::size_t position, std::u16string_view s,
                    bool replacingSelection, const RegionalSettings& settings,
                    char16_t creationSeparator);

// The characters of `text` that the character rule keeps, in order: what a field stores.
std::u16string filterStoredText(std::u16string_view text, const RegionalSettings& settings,
                                char16_t creationSeparator);

// Reads a stored text as an amount, rounded to ten-thousandths (ties to even) from all its digits.
// Never throws: a text that forms no number, or whose rounded number lies outside the amount
// range, reads as zero.
Amount readAmount(std::u16string_view stored, const RegionalSettings& settings);

// Reads a stored text as a rate. A text that forms no number reads as zero. Throws
// std::overflow_error("Floating point overflow") when the number lies beyond the range of a double.
double readRate(std::u16string_view stored, const RegionalSettings& settings);

// The display of an amount: rounded to cents (ties to even) in the currency layouts.
std::u16string formatAmount(Amount amount, const RegionalSettings& settings);

// The display of a rate: two decimals, halves away from zero, exponent form from 1e18. A rate
// that is not finite cannot be shown: throws std::overflow_error("Floating point overflow") for
// an infinity and std::domain_error("Invalid floating point operation") for a NaN (readRate
// yields neither).
std::u16string formatRate(double rate, const RegionalSettings& settings);

// The number an unedited field shows, written plainly: sign, ungrouped digits, separator, two
// decimals ("-1234.50"); for a rate in exponent form, its plain digits and ".00". The rate
// version throws as formatRate does.
std::u16string plainShownAmount(Amount amount, const RegionalSettings& settings);
std::u16string plainShownRate(double rate, const RegionalSettings& settings);

// The text a field stores when a number is set as its value: at most 15 significant digits
// (halves away from zero, judged on the number's 18 significant digits), no grouping, no exponent
// ("14.8936170212766", "0"). Throws as formatRate does for a value that is not finite.
std::u16string plainNumberText(double value, const RegionalSettings& settings);

// The text a field stores when an amount is set as its value: a / 10000 as a double, at most 15
// significant digits (halves away from zero), no grouping ("14.8936", "0"). Where rounding up
// would carry the text beyond the amount range it rounds toward zero instead, so the text always
// reads back as an amount.
std::u16string plainAmountText(Amount amount, const RegionalSettings& settings);

} // namespace dorvane
