#include "wide_integer.h"

namespace dorvane {

namespace {

// (high * 2^64 + low) / divisor for high < divisor, so that the quotient fits 64 bits: long
// division in two 32-bit digits on the normalised divisor (Knuth's algorithm D, as Hacker's
// Delight gives it for this case), each digit estimated from the divisor's top half and
// corrected at most twice.
std::uint64_t divideNarrow(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                           std::uint64_t& remainder) {
    constexpr std::uint64_t kBase = std::uint64_t{1} << 32;
    constexpr std::uint64_t kHalf = kBase - 1;
    const int shift = std::countl_zero(divisor);
    const std::uint64_t v = divisor << shift;
    const std::uint64_t vHigh = v >> 32;
    const std::uint64_t vLow = v & kHalf;
    const std::uint64_t top = shift == 0 ? high : (high << shift) | (low >> (64 - shift));
    const std::uint64_t rest = low << shift;
    const std::uint64_t restHigh = rest >> 32;
    const std::uint64_t restLow = rest & kHalf;

    // One digit of the quotient of `part` (below v * 2^32) and a next digit `next` by v.
    const auto digit = [&](std::uint64_t part, std::uint64_t next) {
        std::uint64_t q = part / vHigh;
        std::uint64_t r = part - q * vHigh;
        while (q >= kBase || q * vLow > (r << 32) + next) {
            --q;
            r += vHigh;
            if (r >= kBase)
                break;
        }
        return q;
    };
    const std::uint64_t q1 = digit(top, restHigh);
    const std::uint64_t middle = (top << 32) + restHigh - q1 * v; // wraps to the true value < v
    const std::uint64_t q0 = digit(middle, restLow);
    remainder = ((middle << 32) + restLow - q0 * v) >> shift;
    return (q1 << 32) + q0;
}

} // namespace

WideDivision divideWithRemainder(UInt128 dividend, std::uint64_t divisor) {
    if (dividend.high() == 0)
        return {dividend.low() / divisor, dividend.low() % divisor};
    const std::uint64_t high = dividend.high() / divisor;
    std::uint64_t remainder = 0;
    const std::uint64_t low =
        divideNarrow(dividend.high() % divisor, dividend.low(), divisor, remainder);
    return {UInt128{high, low}, remainder};
}

} // namespace dorvane
