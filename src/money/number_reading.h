#pragma once

#include "amount.h"
#include "regional_settings.h"

#include <string_view>

// Reading a field's stored text as an amount or as a rate.
namespace dorvane {

// Reads a stored text as an amount, rounded to ten-thousandths (ties to even) from all its digits.
// Never throws: a text that forms no number, or whose rounded number lies outside the amount
// range, reads as zero.
Amount readAmount(std::u16string_view stored, const RegionalSettings& settings);

// Reads a stored text as a rate. A text that forms no number reads as zero. Throws
// std::overflow_error("Floating point overflow") when the number lies beyond the range of a double.
double readRate(std::u16string_view stored, const RegionalSettings& settings);

} // namespace dorvane
