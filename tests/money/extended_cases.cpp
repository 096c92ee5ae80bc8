#include "extended_cases.h"

#include "extended_arithmetic.h"
#include "wide_integer.h"

#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

namespace dorvane::testing {

namespace {

using u64 = std::uint64_t;
using u128 = UInt128;

constexpr Amount kMaxAmount = std::numeric_limits<Amount>::max();
constexpr Amount kMinAmount = std::numeric_limits<Amount>::min();

// The inverse of an odd number modulo 2^64 (Newton's iteration doubles the correct bits).
u64 inverseOdd(u64 a) {
    u64 inverse = a;
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - a * inverse;
    return inverse;
}

u64 lowBits(u64 x, int bits) { return bits >= 64 ? x : x & ((u64{1} << bits) - 1); }

int bitLength(u128 x) {
    int n = 0;
    for (; x != 0; x >>= 1)
        ++n;
    return n;
}

// Negated in unsigned arithmetic, so that a magnitude of 2^63 gives the smallest amount.
Amount withSign(u64 magnitude, bool negative) {
    return static_cast<Amount>(negative ? ~magnitude + 1 : magnitude);
}

} // namespace

std::string_view stepName(Step step) {
    switch (step) {
    case Step::DivideBy100:
        return "divideBy100";
    case Step::AddOne:
        return "addOne";
    case Step::Multiply:
        return "multiply";
    case Step::Divide:
        return "divide";
    case Step::AmountToDouble:
        return "amountToDouble";
    }
    return "?";
}

StepResult doubleResult(double d) { return {true, std::bit_cast<std::uint64_t>(d)}; }

StepResult amountResult(std::optional<Amount> a) {
    if (!a)
        return {false, 0};
    return {true, static_cast<std::uint64_t>(*a)};
}

void ResultDigest::add(const StepResult& r) {
    constexpr std::uint64_t kPrime = 0x100000001b3;
    std::uint64_t word = r.bits;
    for (int i = 0; i < 8; ++i, word >>= 8)
        m_value = (m_value ^ (word & 0xff)) * kPrime;
    m_value = (m_value ^ (r.fits ? 1u : 0u)) * kPrime;
}

StepResult runShipped(const StepCase& c) {
    switch (c.step) {
    case Step::DivideBy100:
        return doubleResult(extended::divideBy100(c.x));
    case Step::AddOne:
        return doubleResult(extended::addOne(c.x));
    case Step::Multiply:
        return amountResult(extended::multiply(c.amount, c.x));
    case Step::Divide:
        return amountResult(extended::divide(c.amount, c.x));
    case Step::AmountToDouble:
        return doubleResult(extended::amountToDouble(c.amount));
    }
    return {};
}

Amount CaseGenerator::randomAmount() {
    switch (below(16)) {
    case 0:
        return 0;
    case 1:
        return coin() ? kMaxAmount : kMinAmount;
    default:
        break;
    }
    // One draw per statement: the order in which arguments are evaluated varies by compiler.
    const auto length = static_cast<int>(below(64));
    const u64 magnitude = lowBits(bits(), length);
    return withSign(magnitude, coin());
}

// A double with a random significand and sign whose leading bit is worth 2^e, e in the range;
// below the normal range it comes out subnormal.
double CaseGenerator::randomDouble(int minExponent, int maxExponent) {
    const auto span = static_cast<u64>(maxExponent - minExponent + 1);
    const int exponent = minExponent + static_cast<int>(below(span));
    const u64 significand = (u64{1} << 52) | lowBits(bits(), 52);
    const double d = std::ldexp(static_cast<double>(significand), exponent - 52);
    return coin() ? -d : d;
}

// A rate as typed: up to four decimals, 0 to 1000 percent, occasionally negative.
double CaseGenerator::decimalRate() {
    static constexpr double kScales[] = {1, 10, 100, 1000, 10000};
    const double scale = kScales[below(5)];
    const double rate = static_cast<double>(below(static_cast<u64>(1000 * scale) + 1)) / scale;
    return below(10) == 0 ? -rate : rate;
}

StepCase CaseGenerator::random(Step step) {
    StepCase c{step, 0, 0};
    switch (step) {
    case Step::DivideBy100:
        c.x = below(3) == 0 ? decimalRate() : randomDouble(-1080, 1023);
        break;
    case Step::AddOne:
        c.x = below(3) == 0 ? extended::divideBy100(decimalRate()) : randomDouble(-90, 90);
        break;
    case Step::Multiply:
        c.amount = randomAmount();
        c.x = below(2) == 0 ? extended::divideBy100(decimalRate()) : randomDouble(-70, 12);
        break;
    case Step::Divide:
        c.amount = randomAmount();
        do {
            c.x = below(2) == 0 ? extended::addOne(extended::divideBy100(decimalRate()))
                                : randomDouble(-20, 70);
        } while (c.x == 0);
        break;
    case Step::AmountToDouble:
        c.amount = randomAmount();
        break;
    }
    return c;
}

// amount * r whose exact product lies at, or within a few units of the last kept bit of, a half
// ten-thousandth: r = X / 2^f with X solved so that A * X = 2^(f-1) + delta (mod 2^f). A small
// delta vanishes in the 64-bit rounding (a tie only in extended); a larger one vanishes only in a
// 53-bit rounding (a tie only in plain double).
StepCase CaseGenerator::nearTieProduct() {
    for (;;) {
        const int f = 50 + static_cast<int>(below(4));
        const int a = 14 + static_cast<int>(below(static_cast<u64>(f - 14)));
        const u64 amount = (u64{1} << (a - 1)) | lowBits(bits(), a - 1) | 1;
        const int productBits = a + f; // about, since X has about f bits
        int deltaBits = 0;
        switch (below(3)) {
        case 0: // exact tie
            break;
        case 1: // tie after the 64-bit rounding
            deltaBits = std::max(0, productBits - 64 - 2);
            break;
        default: // tie after a 53-bit rounding only
            deltaBits = std::max(0, productBits - 53 - 2);
            break;
        }
        const u64 delta = deltaBits == 0 ? 0 : lowBits(bits(), deltaBits);
        const u64 half = u64{1} << (f - 1);
        const u64 target = coin() ? half + delta : half - delta;
        const u64 x = lowBits(target * inverseOdd(amount), f);
        if (x == 0)
            continue;
        return {Step::Multiply, withSign(amount, below(8) == 0),
                std::ldexp(static_cast<double>(x), -f)};
    }
}

// A typed gross amount in cents at a typed rate with two decimals whose decimal product ends in
// exactly half a ten-thousandth (17.5 % of 4.05 is 0.70875): the double nearest the rate puts
// the binary product a hair off the half.
StepCase CaseGenerator::decimalHalfProduct() {
    for (;;) {
        const u64 hundredths = 1 + below(100000); // 0.01 % to 1000 %
        const u64 common = std::gcd(hundredths, u64{100});
        if (50 % common != 0)
            continue;
        // cents * hundredths = 50 (mod 100)
        const u64 modulus = 100 / common;
        const u64 reduced = (hundredths / common) % modulus;
        u64 cents = 0;
        while ((cents * reduced) % modulus != (50 / common) % modulus)
            ++cents;
        cents += modulus * below(u64{1} << (1 + below(36)));
        if (cents == 0)
            continue;
        const double rate = static_cast<double>(hundredths) / 100;
        return {Step::Multiply, withSign(cents * 100, below(8) == 0), extended::divideBy100(rate)};
    }
}

// Amounts around the largest product that still fits: r >= 1 and amount * r next to 2^63.
StepCase CaseGenerator::productNearLimit() {
    const double typed = static_cast<double>(10000 + below(1000000)) / 100; // 100 % to 10100 %
    const double r = coin() ? extended::divideBy100(typed) : std::abs(randomDouble(0, 20));
    int exponent = 0;
    const double significand = std::frexp(r, &exponent); // r = significand * 2^exponent
    const auto m = static_cast<u64>(std::ldexp(significand, 53));
    const int shift = 63 - (exponent - 53);
    const u128 limit = u128{1} << shift;
    const u64 base = (limit / m).low();
    const u64 amount = base + below(7) - 3;
    const bool negative = coin();
    if (amount > u64{1} << 63 || (amount == u64{1} << 63 && !negative))
        return {Step::Multiply, negative ? kMinAmount : kMaxAmount, r};
    return {Step::Multiply, withSign(amount, negative), r};
}

// t / s at, or next to, a half ten-thousandth: s = S / 2^g with S odd, and t chosen so that
// t / s = K / 2 - e / (2 S) for an odd K and a small odd e.
StepCase CaseGenerator::nearTieQuotient() {
    for (;;) {
        const int sBits = 40 + static_cast<int>(below(14));
        const u64 s = (u64{1} << (sBits - 1)) | lowBits(bits(), sBits - 1) | 1;
        const int g = sBits - 1 - static_cast<int>(below(3)); // s in [1, 8)
        const int m = g + 1;
        // An offset e / (2 S) of half a unit in the 64th bit of a quotient of m - 1 bits puts the
        // quotient a hair beside a midpoint of the 64-bit rounding, where only the remainder of
        // the division tells the side.
        const bool besideMidpoint = below(3) == 0;
        const int maxErrorBits = std::max(1, m - 54 + sBits);
        const int errorBits = 1 + static_cast<int>(below(static_cast<u64>(maxErrorBits)));
        const u64 error = besideMidpoint ? (s >> (65 - m)) | 1 : lowBits(bits(), errorBits) | 1;
        const bool errorNegative = coin();
        const u64 residue = errorNegative ? (u64{0} - error) : error;
        const u64 k = lowBits(residue * inverseOdd(s), m); // K * S = e (mod 2^m)
        if (besideMidpoint && bitLength(k) != m)
            continue;
        const u128 product = u128{k} * s;
        const u128 numerator = errorNegative ? product + error : product - error;
        const u128 t = numerator >> m;
        if (t == 0 || bitLength(t) > 62)
            continue;
        return {Step::Divide, withSign(t.low(), below(8) == 0),
                std::ldexp(static_cast<double>(s), -g)};
    }
}

// A rate with two decimals and a t whose decimal quotient t / (1 + rate / 100) is exactly a half
// ten-thousandth: with M = 10000 + hundredths a multiple of 32, t = (2i + 1) M / gcd(M, 20000).
StepCase CaseGenerator::decimalHalfQuotient() {
    const u64 m = 32 * (313 + below(3125)); // 10016 to 110000: rates 0.16 % to 1000 %
    const u64 step = m / std::gcd(m, u64{20000});
    const u64 odd = 2 * below(u64{1} << (1 + below(40))) + 1;
    const u64 t = odd * step;
    const double rate = static_cast<double>(m - 10000) / 100;
    const double s = extended::addOne(extended::divideBy100(rate));
    const u64 limited = t > (u64{1} << 62) ? step : t;
    return {Step::Divide, withSign(limited, below(8) == 0), s};
}

// r next to (2j + 1) / 2^53 or -(2j + 1) / 2^54 with r below 2^-12, so that 1 + r lies a few
// units of r away from the midpoint between two doubles: in extended the sum rounds onto the
// midpoint and then to even, while the direct sum rounds away from it.
double CaseGenerator::nearMidpointSummand() {
    const auto length = static_cast<int>(below(41));
    const u64 j = lowBits(bits(), length);
    const bool negative = coin();
    double r = std::ldexp(static_cast<double>(2 * j + 1), negative ? -54 : -53);
    if (negative)
        r = -r;
    if (coin()) {
        // As it comes out of a typed rate below 0.025 %.
        return extended::divideBy100(r * 100);
    }
    const int steps = static_cast<int>(below(9)) - 4;
    for (int i = 0; i < std::abs(steps); ++i)
        r = std::nextafter(r, steps > 0 ? 1.0 : -1.0);
    return r;
}

StepCase CaseGenerator::adversarial(Step step) {
    StepCase c{step, 0, 0};
    switch (step) {
    case Step::DivideBy100:
        switch (below(4)) {
        case 0: // subnormal with an exact half in the last place
            c.x = std::ldexp(static_cast<double>(100 * below(u64{1} << 40) + 50), -1074);
            break;
        case 1:
            c.x = randomDouble(-1080, -1010);
            break;
        default:
            c.x = decimalRate();
            break;
        }
        if (coin())
            c.x = -c.x;
        return c;
    case Step::AddOne:
        switch (below(8)) {
        case 0:
            c.x = -1 + randomDouble(-60, -20) / 4;
            break;
        case 1:
            c.x = randomDouble(50, 70);
            break;
        default:
            c.x = nearMidpointSummand();
            break;
        }
        return c;
    case Step::Multiply:
        switch (below(20)) {
        case 0:
            return {step, coin() ? 0 : randomAmount(), coin() ? 0.0 : -0.0};
        case 1:
        case 2:
        case 3:
            return productNearLimit();
        default:
            return coin() ? nearTieProduct() : decimalHalfProduct();
        }
    case Step::Divide:
        if (below(20) == 0)
            return {step, 0, extended::addOne(extended::divideBy100(decimalRate()))};
        return coin() ? nearTieQuotient() : decimalHalfQuotient();
    case Step::AmountToDouble: {
        // 10^15 ten-thousandths (10^11 in money) and more, where a / 10000 needs all 64 bits.
        constexpr u64 kFrom = 1'000'000'000'000'000;
        const u64 span = (u64{1} << 63) - kFrom;
        u64 magnitude = kFrom + below(span);
        if (coin()) {
            // An odd number of 1/16ths: from 2^49 on, exactly halfway between two doubles.
            constexpr u64 kSixteenth = 625;
            magnitude = kSixteenth * ((magnitude / kSixteenth) | 1);
        }
        c.amount = withSign(magnitude, coin());
        return c;
    }
    }
    return c;
}

} // namespace dorvane::testing
