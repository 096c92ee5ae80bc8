#include "extended_arithmetic.h"
#include "extended_cases.h"
#include "wide_integer.h"
#include "x87_reference.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>

namespace dorvane::testing {
namespace {

using extended::addOne;
using extended::amountToDouble;
using extended::divide;
using extended::divideBy100;
using extended::multiply;

constexpr Amount kMaxAmount = std::numeric_limits<Amount>::max();
constexpr Amount kMinAmount = std::numeric_limits<Amount>::min();
constexpr double kSmallestSubnormal = 0x1p-1074;

// Rows whose results follow from the rules by hand; each would come out differently under a
// rule that skipped the 64-bit intermediate, rounded half up or ignored the amount range.
TEST(ExtendedArithmetic, PinnedRoundings) {
    // 17.5 % of 4.05: 40500 * r is 7087.4999999999995...; a 53-bit product would be the tie
    // 7087.5 and round to 7088.
    EXPECT_EQ(multiply(40500, divideBy100(17.5)), 7087);
    // Ties in whole ten-thousandths go to even, both ways.
    EXPECT_EQ(multiply(5, 0.5), 2);
    EXPECT_EQ(multiply(7, 0.5), 4);
    EXPECT_EQ(multiply(-5, 0.5), -2);
    EXPECT_EQ(divide(5, 2.0), 2);
    EXPECT_EQ(divide(-7, 2.0), -4);
    // 6148914691236517205 * 1.5 = 2^63 - 0.5: the tie goes to 2^63, which does not fit, while its
    // negative is the smallest amount and does.
    EXPECT_EQ(multiply(6148914691236517205, 1.5), std::nullopt);
    EXPECT_EQ(multiply(6148914691236517204, 1.5), 9223372036854775806);
    EXPECT_EQ(multiply(-6148914691236517205, 1.5), kMinAmount);
    // The largest product of the examples fits, one ten-thousandth of gross more does not.
    EXPECT_EQ(multiply(922337203685477580, divideBy100(1000)), 9223372036854775800);
    EXPECT_EQ(multiply(922337203685477581, divideBy100(1000)), std::nullopt);
    EXPECT_EQ(multiply(kMaxAmount, 1.0), kMaxAmount);
    EXPECT_EQ(multiply(kMinAmount, 1.0), kMinAmount);
    EXPECT_EQ(multiply(kMinAmount, -1.0), std::nullopt);
    EXPECT_EQ(multiply(1, 1e300), std::nullopt);
    EXPECT_EQ(multiply(kMaxAmount, 1e-300), 0);
    EXPECT_EQ(multiply(1, std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(divide(1, 0.0), std::nullopt);
    EXPECT_EQ(divide(kMaxAmount, 1e-300), std::nullopt);
    // 1 + 2^-53 + 2^-70 keeps only 1 + 2^-53 in 64 bits, a tie that goes to 1; rounded once it
    // would be 1 + 2^-52.
    EXPECT_EQ(addOne(0x1p-53 + 0x1p-70), 1.0);
    EXPECT_EQ(addOne(-0x1p-54 - 0x1p-70), 1.0);
    EXPECT_EQ(addOne(-1.0), 0.0);
    EXPECT_FALSE(std::signbit(addOne(-1.0)));
    EXPECT_EQ(addOne(0x1p80), 0x1p80);
    // A subnormal quotient is rounded once more at its own, shorter precision.
    EXPECT_EQ(divideBy100(150 * kSmallestSubnormal), 2 * kSmallestSubnormal);
    EXPECT_EQ(divideBy100(250 * kSmallestSubnormal), 2 * kSmallestSubnormal);
    EXPECT_EQ(divideBy100(49 * kSmallestSubnormal), 0.0);
    EXPECT_TRUE(std::signbit(divideBy100(-0.0)));
    EXPECT_EQ(divideBy100(7.7), 0.077);
    EXPECT_EQ(amountToDouble(148936), 14.8936);
    EXPECT_EQ(amountToDouble(-1), -0.0001);
    EXPECT_EQ(amountToDouble(kMinAmount), -922337203685477.5808);
}

// The table recorded from the x87 by x87_table_gen; it is what the aarch64 build checks against.
struct RecordedRow {
    Step step;
    Amount amount;
    std::uint64_t xBits;
    bool fits;
    std::uint64_t resultBits;
};

constexpr RecordedRow kRecordedX87[] = {
#include "x87_table.inc"
};

// Digests of the x87 results of the whole differential run, one per step.
constexpr std::uint64_t kRecordedDigests[] = {
#include "x87_digests.inc"
};
static_assert(std::size(kRecordedDigests) == std::size(kAllSteps));

StepCase caseOf(const RecordedRow& row) {
    return {row.step, row.amount, std::bit_cast<double>(row.xBits)};
}

std::string describe(const StepCase& c) {
    std::ostringstream out;
    out.precision(17);
    out << stepName(c.step) << "(amount " << c.amount << ", x " << c.x << " = 0x" << std::hex
        << std::bit_cast<std::uint64_t>(c.x) << ")";
    return out.str();
}

std::string describe(const StepResult& r) {
    if (!r.fits)
        return "does not fit";
    std::ostringstream out;
    out << "bits 0x" << std::hex << r.bits << std::dec << " (amount " << static_cast<Amount>(r.bits)
        << ", double " << std::bit_cast<double>(r.bits) << ")";
    return out.str();
}

TEST(ExtendedArithmetic, MatchesRecordedX87Results) {
    ASSERT_GE(std::size(kRecordedX87), 2000u);
    int mismatches = 0;
    for (const RecordedRow& row : kRecordedX87) {
        const StepCase c = caseOf(row);
        const StepResult expected{row.fits, row.fits ? row.resultBits : 0};
        const StepResult actual = runShipped(c);
        if (actual != expected && ++mismatches <= 10)
            ADD_FAILURE() << describe(c) << ": recorded " << describe(expected) << ", got "
                          << describe(actual);
    }
    EXPECT_EQ(mismatches, 0);
}

#ifndef DORVANE_HAVE_X87

class ExtendedDigest : public ::testing::TestWithParam<Step> {};

// Without an x87 to ask, the million inputs per step of the differential run are checked
// against the digest of what the x87 gave for them.
TEST_P(ExtendedDigest, MatchesRecordedX87Digest) {
    const Step step = GetParam();
    CaseGenerator generator(kDifferentialSeed + static_cast<unsigned>(step));
    ResultDigest digest;
    for (std::uint64_t i = 0; i < kDifferentialCases; ++i)
        digest.add(runShipped(generator.differential(step, i)));
    EXPECT_EQ(digest.value(), kRecordedDigests[static_cast<int>(step)]);
}

INSTANTIATE_TEST_SUITE_P(AllSteps, ExtendedDigest, ::testing::ValuesIn(kAllSteps),
                         [](const auto& row) { return std::string(stepName(row.param)); });

#else

// A stale table fails here, on the machine that can tell.
TEST(ExtendedArithmetic, RecordedTableMatchesNativeX87) {
    for (const RecordedRow& row : kRecordedX87) {
        const StepCase c = caseOf(row);
        const StepResult recorded{row.fits, row.fits ? row.resultBits : 0};
        ASSERT_EQ(runX87(c), recorded) << describe(c);
    }
}

std::uint64_t environmentNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    return std::strtoull(text, nullptr, 10);
}

// amount * r rounded once, straight to whole ten-thousandths: what the step would give without
// the 64-bit intermediate. nullopt where this simple form does not apply.
std::optional<Amount> multiplyRoundedOnce(Amount amount, double r) {
    int exponent = 0;
    const double fraction = std::frexp(std::abs(r), &exponent);
    const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const auto a = magnitudeOf(amount);
    const UInt128 product = multiplyFull(a, m);
    const int shift = 53 - exponent;
    if (shift <= 0 || shift >= 127)
        return std::nullopt;
    UInt128 q = product >> shift;
    const UInt128 remainder = product - (q << shift);
    const UInt128 half = UInt128{1} << (shift - 1);
    if (remainder > half || (remainder == half && (q.low() & 1) != 0))
        q += 1u;
    if (q >= (UInt128{1} << 63))
        return std::nullopt;
    const auto value = static_cast<Amount>(q.low());
    return (amount < 0) != std::signbit(r) ? -value : value;
}

class ExtendedDifferential : public ::testing::TestWithParam<Step> {};

// Every step against the processor's own extended arithmetic, on alternating random and
// adversarial inputs. DORVANE_DIFFERENTIAL_CASES sets the number of inputs per step (default one
// million), DORVANE_DIFFERENTIAL_SEED the seed.
TEST_P(ExtendedDifferential, MatchesX87) {
    const Step step = GetParam();
    const std::uint64_t cases = environmentNumber("DORVANE_DIFFERENTIAL_CASES", kDifferentialCases);
    const std::uint64_t seed = environmentNumber("DORVANE_DIFFERENTIAL_SEED", kDifferentialSeed);
    CaseGenerator generator(seed + static_cast<unsigned>(step));
    ResultDigest digest;
    std::uint64_t mismatches = 0;
    std::uint64_t adversarial = 0;
    std::uint64_t plainWrong = 0;
    std::uint64_t onceWrong = 0;
    for (std::uint64_t i = 0; i < cases; ++i) {
        const bool hard = (i & 1) != 0;
        const StepCase c = generator.differential(step, i);
        const StepResult expected = runX87(c);
        digest.add(expected);
        const StepResult actual = runShipped(c);
        if (actual != expected && ++mismatches <= 10)
            ADD_FAILURE() << describe(c) << ": x87 " << describe(expected) << ", shipped "
                          << describe(actual);
        if (!hard)
            continue;
        ++adversarial;
        if (runPlainDouble(c) != expected)
            ++plainWrong;
        if (step == Step::Multiply && amountResult(multiplyRoundedOnce(c.amount, c.x)) != expected)
            ++onceWrong;
    }
    EXPECT_EQ(mismatches, 0u);
    if (cases == kDifferentialCases && seed == kDifferentialSeed) {
        // The digest that machines without an x87 compare against must still be this one.
        EXPECT_EQ(digest.value(), kRecordedDigests[static_cast<int>(step)])
            << "rerun x87_table_gen";
    }
    const double plainShare = static_cast<double>(plainWrong) / static_cast<double>(adversarial);
    std::printf("%s: %llu inputs, %llu mismatches; plain double wrong on %.1f %% of %llu "
                "adversarial inputs",
                std::string(stepName(step)).c_str(), static_cast<unsigned long long>(cases),
                static_cast<unsigned long long>(mismatches), 100 * plainShare,
                static_cast<unsigned long long>(adversarial));
    if (step == Step::Multiply)
        std::printf(", a single rounding wrong on %.1f %%",
                    100 * static_cast<double>(onceWrong) / static_cast<double>(adversarial));
    std::printf("\n");
    RecordProperty("plain_double_wrong_per_mille", static_cast<int>(1000 * plainShare));
    if (step == Step::DivideBy100) {
        // rate / 100 is the correctly rounded quotient even through extended: a quotient by 100
        // never comes within 2^-64 of a midpoint between doubles without landing on it.
        EXPECT_EQ(plainWrong, 0u);
    } else if (cases >= 1000) {
        // The adversarial inputs must reach the cases that only the 64-bit intermediate decides,
        // or this comparison could not catch a plain double implementation.
        EXPECT_GT(plainShare, 0.05);
    }
    if (step == Step::Multiply && cases >= 1000) {
        EXPECT_GT(onceWrong, adversarial / 20);
    }
}

INSTANTIATE_TEST_SUITE_P(AllSteps, ExtendedDifferential, ::testing::ValuesIn(kAllSteps),
                         [](const auto& row) { return std::string(stepName(row.param)); });

#endif

} // namespace
} // namespace dorvane::testing
