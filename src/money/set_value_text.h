#pragma once

#include "amount.h"
#include "regional_settings.h"

#include <string>

// The text of at most 15 significant digits that a field stores when a number is set as its value.
namespace dorvane {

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
