#pragma once

#include <cstdint>

namespace dorvane {

// Money as a whole number of ten-thousandths of the currency unit.
using Amount = std::int64_t;

inline constexpr Amount kAmountScale = 10000;

// The size of an amount without its sign; exact for the most negative amount too.
inline constexpr std::uint64_t magnitudeOf(Amount amount) {
    const auto bits = static_cast<std::uint64_t>(amount);
    return amount < 0 ? ~bits + 1 : bits;
}

} // namespace dorvane
