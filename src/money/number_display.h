#pragma once

#include "amount.h"
#include "regional_settings.h"

#include <string>

// How the fields show an amount in the currency layouts and a rate, and the plain form of what an
// unedited field shows.
namespace dorvane {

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

} // namespace dorvane
