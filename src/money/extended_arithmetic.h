#pragma once

#include "amount.h"

#include <optional>

// The steps of the VAT calculation that are defined as x87 extended arithmetic (64-bit
// significand, round to nearest even), computed exactly with integers so that every machine gives
// the same figures whether or not it has an 80-bit long double. Each result is first rounded to a
// 64-bit significand and then a second time into a double or into whole ten-thousandths. None of
// these functions throws.
namespace dorvane::extended {

// rate / 100, formed in extended and rounded to double. Infinities and NaN pass through as
// rate / 100.
double divideBy100(double rate);

// r + 1, formed in extended and rounded to double. Infinities and NaN pass through as r + 1.
double addOne(double r);

// amount * r, formed in extended and rounded to whole ten-thousandths (ties to even); nullopt
// when the result does not fit a signed 64-bit integer or r is not finite.
std::optional<Amount> multiply(Amount amount, double r);

// t / s, formed in extended and rounded to whole ten-thousandths (ties to even); nullopt when the
// result does not fit, or s is zero or not finite.
std::optional<Amount> divide(Amount t, double s);

// a / 10000, formed in extended and rounded to double.
double amountToDouble(Amount a);

} // namespace dorvane::extended
