// The two-halves 128-bit integer that the exact steps and the number texts are built on. Rows with
// results worked out by hand pin the carries, borrows and shifts across the halves; a division
// check that holds on every processor (quotient × divisor + remainder gives the dividend back,
// the remainder below the divisor) runs over divisors of every width; where the compiler has a
// 128-bit type of its own, random operands are compared with it as well.
#include "wide_integer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace dorvane {
namespace {

// The largest value of one half: adding 1 to it in the low half must carry into the high half.
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

::testing::AssertionResult same(UInt128 actual, UInt128 expected) {
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << std::hex << "got " << actual.high() << ':' << actual.low() << ", wanted "
           << expected.high() << ':' << expected.low();
}

// The result is computed while the table is being built; the loop after it only compares.
struct ArithmeticRow {
    const char* name;
    UInt128 result;
    UInt128 expected;
};

TEST(WideInteger, HandWorkedRows) {
    // UInt128{a, b} is a × 2^64 + b, and a single value fills the low half. In the 128 x 128 row,
    // 3 × 7 would stand at 2^128 and drops out, which leaves 3 × 11 + 5 × 7 = 68 in the high half
    // and 5 × 11 = 55 in the low one.
    const ArithmeticRow rows[] = {
        {"carry into the high half", UInt128{kAllOnes} + 1u, UInt128{1, 0}},
        {"wraps at 2^128", UInt128{kAllOnes, kAllOnes} + 1u, UInt128{0}},
        {"borrow from the high half", UInt128{1, 0} - 1u, UInt128{kAllOnes}},
        {"wraps below zero", UInt128{0} - 1u, UInt128{kAllOnes, kAllOnes}},
        {"largest 64 x 64 product", multiplyFull(kAllOnes, kAllOnes), UInt128{kAllOnes - 1, 1}},
        {"middle column carries", multiplyFull(0xffff'ffff'0000'0001, 0xffff'ffff'0000'0001),
         UInt128{0xffff'fffe'0000'0002, 0xffff'fffe'0000'0001}},
        {"2^63 squared", multiplyFull(kTopBit, kTopBit), UInt128{std::uint64_t{1} << 62, 0}},
        {"10^19 squared", multiplyFull(10'000'000'000'000'000'000u, 10'000'000'000'000'000'000u),
         UInt128{0x4b3b'4ca8'5a86'c47a, 0x098a'2240'0000'0000}},
        {"128 x 128 keeps the low 128 bits", UInt128{3, 5} * UInt128{7, 11},
         UInt128{3 * 11 + 5 * 7, 55}},
        {"shift across the halves", UInt128{0, 0x8000'0000'0000'0001} << 1, UInt128{1, 2}},
        {"shift by 64", UInt128{0, 0x1234} << 64, UInt128{0x1234, 0}},
        {"shift by 127", UInt128{1} << 127, UInt128{kTopBit, 0}},
        {"shift right across the halves", UInt128{1, 0} >> 1, UInt128{kTopBit}},
        {"shift right by 64", UInt128{0x1234, 0x5678} >> 64, UInt128{0x1234}},
        {"shift right by 127", UInt128{kTopBit, 0} >> 127, UInt128{1}},
        {"shift by 0", UInt128{1, 2} >> 0, UInt128{1, 2}},
        {"2^128 - 1 by 2^64 - 1", UInt128{kAllOnes, kAllOnes} / kAllOnes, UInt128{1, 1}},
        {"10^38 by 10^19",
         UInt128{0x4b3b'4ca8'5a86'c47a, 0x098a'2240'0000'0000} / 10'000'000'000'000'000'000u,
         UInt128{10'000'000'000'000'000'000u}},
        {"2^127 by 3", UInt128{kTopBit, 0} / 3u,
         UInt128{0x2aaa'aaaa'aaaa'aaaa, 0xaaaa'aaaa'aaaa'aaaa}},
        {"by one", UInt128{5, 7} / 1u, UInt128{5, 7}},
        {"quotient digit estimated high", UInt128{0x7fff'ffff'8000'0000, 0} / 0x8000'0000'0000'0001,
         UInt128{0xffff'fffe'ffff'fffe}},
    };
    for (const ArithmeticRow& row : rows)
        EXPECT_TRUE(same(row.result, row.expected)) << row.name;

    EXPECT_EQ(UInt128(kAllOnes, kAllOnes) % 10u, 5u); // 2^128 - 1 ends in ...455
    EXPECT_EQ(UInt128(kTopBit, 0) % 3u, 2u);
    EXPECT_EQ(UInt128(0x7fff'ffff'8000'0000, 0) % 0x8000'0000'0000'0001, 0x1'0000'0002u);
    // The high halves must decide: 2^64 - 1 is below 2^64 although its low half is the larger one.
    EXPECT_LT(UInt128(0, kAllOnes), UInt128(1, 0));
    EXPECT_GT(UInt128(1, 0), UInt128(0, kAllOnes));
    EXPECT_EQ(bitWidth(UInt128(0)), 0);
    EXPECT_EQ(bitWidth(UInt128(1)), 1);
    EXPECT_EQ(bitWidth(UInt128(1, 0)), 65);
    EXPECT_EQ(bitWidth(UInt128(kTopBit, 0)), 128);
}

// A number of `bits` bits (1 to 128), its lower bits random, sometimes all ones or all zeros so
// that the corrections of the long division are reached.
UInt128 randomOfWidth(std::mt19937_64& rng, int bits) {
    // Braces evaluate the two draws from left to right, so the high half comes first and a seed
    // gives the same operands everywhere.
    UInt128 value{rng(), rng()};
    switch (rng() % 4) {
    case 0:
        value = UInt128{kAllOnes, kAllOnes};
        break;
    case 1:
        value = UInt128{0};
        break;
    default:
        break;
    }
    // The conditions keep the shift counts between 1 and 63, since shifting a 64-bit value by 64
    // is undefined. For 70 bits the high half keeps its lowest 6 bits and the low half stays
    // whole.
    if (bits < 128)
        value = UInt128{value.high() & (bits > 64 ? kAllOnes >> (128 - bits) : 0),
                        value.low() & (bits >= 64 ? kAllOnes : kAllOnes >> (64 - bits))};
    // Setting the top bit makes the width exact and the value nonzero, so results can serve as
    // divisors. The all-zeros case thus becomes 2^(bits - 1), and the all-ones case is 2^bits - 1.
    return value | UInt128{1} << (bits - 1);
}

TEST(WideInteger, DivisionGivesTheDividendBack) {
    std::mt19937_64 rng(20270102);
    int checked = 0;
    for (int divisorBits = 1; divisorBits <= 64; ++divisorBits) {
        for (int i = 0; i < 4000; ++i) {
            const UInt128 dividend = randomOfWidth(rng, 1 + static_cast<int>(rng() % 128));
            // At most 64 bits wide, so taking the low half loses nothing.
            const std::uint64_t divisor = randomOfWidth(rng, divisorBits).low();
            const WideDivision d = divideWithRemainder(dividend, divisor);
            // The equation below would also hold for a quotient that is too small with a remainder
            // that is too large; only together with this bound does it fix both.
            ASSERT_LT(d.remainder, divisor);
            // quotient × divisor cannot wrap: it is at most the dividend.
            ASSERT_LE(bitWidth(d.quotient) + divisorBits, 129);
            ASSERT_TRUE(same(d.quotient * divisor + d.remainder, dividend))
                << std::hex << dividend.high() << ':' << dividend.low() << " / " << divisor;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 64 * 4000);
}

#ifdef __SIZEOF_INT128__
TEST(WideInteger, MatchesTheCompilersOwn) {
    using Native = unsigned __int128;
    // The high half is widened before the shift; as a 64-bit value it could not be shifted by 64.
    const auto native = [](UInt128 x) { return (Native{x.high()} << 64) | x.low(); };
    const auto wide = [](Native x) {
        return UInt128{static_cast<std::uint64_t>(x >> 64), static_cast<std::uint64_t>(x)};
    };
    std::mt19937_64 rng(7);
    for (int i = 0; i < 200'000; ++i) {
        const UInt128 a = randomOfWidth(rng, 1 + static_cast<int>(rng() % 128));
        const UInt128 b = randomOfWidth(rng, 1 + static_cast<int>(rng() % 128));
        const std::uint64_t d = randomOfWidth(rng, 1 + static_cast<int>(rng() % 64)).low();
        // Stays within 0 to 127, because shifting the native type by 128 is undefined.
        const int shift = static_cast<int>(rng() % 128);
        // Sums, differences and products may pass 2^128 or fall below zero; the native type is
        // unsigned and wraps, so the wrapping is compared too.
        ASSERT_TRUE(same(a + b, wide(native(a) + native(b))));
        ASSERT_TRUE(same(a - b, wide(native(a) - native(b))));
        ASSERT_TRUE(same(a * b, wide(native(a) * native(b))));
        // Widening one factor first makes the native product exact, since two 64-bit factors
        // always fit in 128 bits.
        ASSERT_TRUE(same(multiplyFull(a.low(), b.low()), wide(Native{a.low()} * b.low())));
        ASSERT_TRUE(same(a << shift, wide(native(a) << shift)));
        ASSERT_TRUE(same(a >> shift, wide(native(a) >> shift)));
        ASSERT_TRUE(same(a / d, wide(native(a) / d)));
        ASSERT_EQ(a % d, static_cast<std::uint64_t>(native(a) % d));
        ASSERT_EQ(a < b, native(a) < native(b));
    }
}
#endif

} // namespace
} // namespace dorvane
