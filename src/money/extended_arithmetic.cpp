// Exact integer model of the x87 extended steps. Every operation forms its result exactly (or as a
// quotient with a sticky bit), rounds it to a 64-bit significand with ties to even, and only then
// rounds a second time into a double or into whole ten-thousandths, as the FPU does. No long
// double and no compiler's own 128-bit type is involved, so the figures are the same on every
// processor.
#include "extended_arithmetic.h"

#include "wide_integer.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace dorvane::extended {

namespace {

using u64 = std::uint64_t;
using u128 = UInt128;

constexpr int kExtendedBits = 64;
constexpr int kDoubleBits = 53;
constexpr int kDoubleFractionBits = 52;
constexpr int kDoubleExponentBias = 1023;
constexpr int kDoubleMinExponent = -1022;     // of the leading bit of the smallest normal double
constexpr int kDoubleMaxExponent = 1023;      // of the leading bit of the largest double
constexpr int kDoubleQuantumExponent = -1074; // the weight of a subnormal's last bit
constexpr u64 kFractionMask = (u64{1} << kDoubleFractionBits) - 1;
constexpr u64 kSignBit = u64{1} << 63;

// sign * significand * 2^exponent. A zero significand is zero whatever the exponent.
struct Binary {
    bool negative = false;
    u128 significand = 0;
    int exponent = 0;
};

// x / 2^shift rounded to an integer, ties to even. `sticky` says that the true value lies
// strictly above x (a division left a remainder below x's last bit), which turns what looks like
// a tie into a round up; it is only set with a positive shift.
u128 shiftRightRounded(u128 x, int shift, bool sticky) {
    if (shift <= 0)
        return x;
    if (shift > 128)
        return 0; // x < 2^128 <= half of 2^shift
    const u128 quotient = shift == 128 ? 0 : x >> shift;
    const u128 remainder = shift == 128 ? x : x - (quotient << shift);
    const u128 half = u128{1} << (shift - 1);
    const bool roundUp =
        remainder > half || (remainder == half && (sticky || (quotient.low() & 1) != 0));
    return roundUp ? quotient + 1u : quotient;
}

// Rounds to at most `bits` significant bits, ties to even.
Binary roundToBits(Binary value, int bits, bool sticky = false) {
    const int shift = bitWidth(value.significand) - bits;
    if (shift <= 0)
        return value;
    value.significand = shiftRightRounded(value.significand, shift, sticky);
    value.exponent += shift;
    if (bitWidth(value.significand) > bits) { // rounded up to the next power of two
        value.significand >>= 1;
        value.exponent += 1;
    }
    return value;
}

Binary fromDouble(double d) {
    const u64 bits = std::bit_cast<u64>(d);
    const auto biased = static_cast<int>((bits >> kDoubleFractionBits) & 0x7ff);
    Binary value;
    value.negative = (bits & kSignBit) != 0;
    if (biased == 0) {
        value.significand = bits & kFractionMask;
        value.exponent = kDoubleQuantumExponent;
    } else {
        value.significand = (bits & kFractionMask) | (u64{1} << kDoubleFractionBits);
        value.exponent = biased - kDoubleExponentBias - kDoubleFractionBits;
    }
    return value;
}

// Rounds an exact value into the nearest double, ties to even, subnormals included.
double toDouble(Binary value) {
    if (value.significand == 0)
        return value.negative ? -0.0 : 0.0;
    const int leading = value.exponent + bitWidth(value.significand) - 1;
    Binary rounded = value;
    if (leading >= kDoubleMinExponent) {
        rounded = roundToBits(value, kDoubleBits);
    } else if (value.exponent < kDoubleQuantumExponent) {
        // Below the normal range the last bit a double keeps is worth 2^-1074.
        rounded.significand =
            shiftRightRounded(value.significand, kDoubleQuantumExponent - value.exponent, false);
        rounded.exponent = kDoubleQuantumExponent;
        if (rounded.significand == 0)
            return value.negative ? -0.0 : 0.0;
    }
    const int top = rounded.exponent + bitWidth(rounded.significand) - 1;
    if (top > kDoubleMaxExponent)
        return value.negative ? -std::numeric_limits<double>::infinity()
                              : std::numeric_limits<double>::infinity();
    u64 bits = 0;
    if (top < kDoubleMinExponent) { // subnormal: the fraction field counts quanta
        bits = (rounded.significand << (rounded.exponent - kDoubleQuantumExponent)).low();
    } else {
        const u128 aligned = rounded.significand
                             << (kDoubleFractionBits - (top - rounded.exponent));
        bits = (static_cast<u64>(top + kDoubleExponentBias) << kDoubleFractionBits) |
               (aligned.low() & kFractionMask);
    }
    if (value.negative)
        bits |= kSignBit;
    return std::bit_cast<double>(bits);
}

// Rounds a value of at most 64 significant bits to a whole number, ties to even; nullopt outside
// the range of a signed 64-bit integer.
std::optional<Amount> toAmount(Binary value) {
    if (value.significand == 0)
        return 0;
    u128 magnitude = 0;
    if (value.exponent >= 0) {
        if (bitWidth(value.significand) + value.exponent > 64)
            return std::nullopt;
        magnitude = value.significand << value.exponent;
    } else {
        magnitude = shiftRightRounded(value.significand, -value.exponent, false);
    }
    constexpr u128 kLimit = u128{1} << 63;
    if (magnitude < kLimit)
        return value.negative ? -static_cast<Amount>(magnitude.low())
                              : static_cast<Amount>(magnitude.low());
    if (magnitude == kLimit && value.negative)
        return std::numeric_limits<Amount>::min();
    return std::nullopt;
}

// numerator / denominator rounded to a 64-bit significand; the denominator has at most 53 bits,
// so the integer quotient keeps more than 66 bits and its remainder becomes the sticky bit.
Binary divideExtended(Binary numerator, Binary denominator) {
    const int shift = 127 - bitWidth(numerator.significand);
    const u128 scaled = numerator.significand << shift;
    Binary quotient;
    quotient.negative = numerator.negative != denominator.negative;
    const WideDivision division = divideWithRemainder(scaled, denominator.significand.low());
    quotient.significand = division.quotient;
    quotient.exponent = numerator.exponent - shift - denominator.exponent;
    const bool sticky = division.remainder != 0;
    return roundToBits(quotient, kExtendedBits, sticky);
}

Binary fromAmount(Amount a) { return Binary{a < 0, magnitudeOf(a), 0}; }

} // namespace

double divideBy100(double rate) {
    if (!std::isfinite(rate) || rate == 0)
        return rate / 100;
    return toDouble(divideExtended(fromDouble(rate), Binary{false, 100, 0}));
}

double addOne(double r) {
    if (!std::isfinite(r))
        return r + 1;
    if (r == 0)
        return 1;
    const Binary value = fromDouble(r);
    const int leading = value.exponent + bitWidth(value.significand) - 1;
    // Far above 1 the one lies below half a unit of the 64-bit sum and never reaches a tie; far
    // below, r lies below half a unit of 1 (either side) and the sum is 1.
    if (leading > kExtendedBits + 1)
        return r;
    if (leading < -kExtendedBits - 2)
        return 1;
    // Both terms at the smaller exponent: r spans at most 67 + 53 bits here.
    const int exponent = value.exponent < 0 ? value.exponent : 0;
    const u128 one = u128{1} << -exponent;
    const u128 rScaled = value.significand << (value.exponent - exponent);
    Binary sum;
    sum.exponent = exponent;
    if (!value.negative) {
        sum.significand = rScaled + one;
    } else if (rScaled > one) {
        sum.negative = true;
        sum.significand = rScaled - one;
    } else {
        sum.significand = one - rScaled; // r = -1 gives +0, as the FPU does
    }
    return toDouble(roundToBits(sum, kExtendedBits));
}

std::optional<Amount> multiply(Amount amount, double r) {
    if (!std::isfinite(r))
        return std::nullopt;
    const Binary factor = fromDouble(r);
    Binary product;
    product.negative = (amount < 0) != factor.negative;
    product.significand = multiplyFull(magnitudeOf(amount), factor.significand.low());
    product.exponent = factor.exponent;
    return toAmount(roundToBits(product, kExtendedBits));
}

std::optional<Amount> divide(Amount t, double s) {
    if (!std::isfinite(s) || s == 0)
        return std::nullopt;
    if (t == 0)
        return 0;
    return toAmount(divideExtended(fromAmount(t), fromDouble(s)));
}

double amountToDouble(Amount a) {
    if (a == 0)
        return 0;
    return toDouble(
        divideExtended(fromAmount(a), Binary{false, static_cast<u64>(kAmountScale), 0}));
}

} // namespace dorvane::extended
