#pragma once

#include <cstdint>

namespace dorvane {

// Money as a whole number of ten-thousandths of the currency unit.
using Amount = std::int64_t;

inline constexpr Amount kAmountScale = 10000;

} // namespace dorvane
