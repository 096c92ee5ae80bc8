#pragma once

#include <bit>
#include <compare>
#include <cstdint>

namespace dorvane {

// An unsigned 128-bit integer made of two 64-bit halves, in plain C++ so that the figures come
// out the same on processors whose compilers have no 128-bit type, 32-bit ones among them. Like
// the built-in unsigned types it wraps modulo 2^128; a shift takes a count from 0 to 127.
class UInt128 {
public:
    constexpr UInt128() = default;
    // Implicit, as a built-in integer widens.
    constexpr UInt128(std::uint64_t low)
        : m_low(low) {}
    constexpr UInt128(std::uint64_t high, std::uint64_t low)
        : m_high(high)
        , m_low(low) {}

    constexpr std::uint64_t high() const { return m_high; }
    constexpr std::uint64_t low() const { return m_low; }

    friend constexpr bool operator==(UInt128 a, UInt128 b) = default;
    friend constexpr std::strong_ordering operator<=>(UInt128 a, UInt128 b) {
        return a.m_high != b.m_high ? a.m_high <=> b.m_high : a.m_low <=> b.m_low;
    }

    friend constexpr UInt128 operator+(UInt128 a, UInt128 b) {
        const std::uint64_t low = a.m_low + b.m_low;
        return {a.m_high + b.m_high + (low < a.m_low ? 1u : 0u), low};
    }
    friend constexpr UInt128 operator-(UInt128 a, UInt128 b) {
        return {a.m_high - b.m_high - (a.m_low < b.m_low ? 1u : 0u), a.m_low - b.m_low};
    }
    friend constexpr UInt128 operator<<(UInt128 a, int shift) {
        if (shift == 0)
            return a;
        if (shift >= 64)
            return {a.m_low << (shift - 64), 0};
        return {(a.m_high << shift) | (a.m_low >> (64 - shift)), a.m_low << shift};
    }
    friend constexpr UInt128 operator>>(UInt128 a, int shift) {
        if (shift == 0)
            return a;
        if (shift >= 64)
            return {0, a.m_high >> (shift - 64)};
        return {a.m_high >> shift, (a.m_low >> shift) | (a.m_high << (64 - shift))};
    }
    friend constexpr UInt128 operator|(UInt128 a, UInt128 b) {
        return {a.m_high | b.m_high, a.m_low | b.m_low};
    }
    friend constexpr UInt128 operator*(UInt128 a, UInt128 b);
    // Divisions by zero are undefined, as for the built-in types.
    friend UInt128 operator/(UInt128 a, std::uint64_t divisor);
    friend std::uint64_t operator%(UInt128 a, std::uint64_t divisor);

    constexpr UInt128& operator+=(UInt128 b) { return *this = *this + b; }
    constexpr UInt128& operator*=(UInt128 b) { return *this = *this * b; }
    constexpr UInt128& operator>>=(int shift) { return *this = *this >> shift; }
    UInt128& operator/=(std::uint64_t divisor) { return *this = *this / divisor; }

private:
    std::uint64_t m_high = 0;
    std::uint64_t m_low = 0;
};

// The whole product of two 64-bit numbers, from their 32-bit halves.
constexpr UInt128 multiplyFull(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kHalf = 0xffff'ffff;
    const std::uint64_t lowLow = (a & kHalf) * (b & kHalf);
    const std::uint64_t lowHigh = (a & kHalf) * (b >> 32);
    const std::uint64_t highLow = (a >> 32) * (b & kHalf);
    const std::uint64_t highHigh = (a >> 32) * (b >> 32);
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & kHalf) + (highLow & kHalf);
    return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & kHalf)};
}

constexpr UInt128 operator*(UInt128 a, UInt128 b) {
    const UInt128 low = multiplyFull(a.m_low, b.m_low);
    return {low.high() + a.m_high * b.m_low + a.m_low * b.m_high, low.low()};
}

// The quotient and remainder of a division by a 64-bit number; the divisor must not be zero.
struct WideDivision {
    UInt128 quotient;
    std::uint64_t remainder = 0;
};
WideDivision divideWithRemainder(UInt128 dividend, std::uint64_t divisor);

inline UInt128 operator/(UInt128 a, std::uint64_t divisor) {
    return divideWithRemainder(a, divisor).quotient;
}
inline std::uint64_t operator%(UInt128 a, std::uint64_t divisor) {
    return divideWithRemainder(a, divisor).remainder;
}

// The number of bits needed to write `x`: 0 for zero, as std::bit_width.
constexpr int bitWidth(UInt128 x) {
    return x.high() != 0 ? 128 - std::countl_zero(x.high()) : 64 - std::countl_zero(x.low());
}

} // namespace dorvane
