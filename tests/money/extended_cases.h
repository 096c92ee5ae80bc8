#pragma once

#include "amount.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string_view>

// Inputs for the extended steps: plain random ones and adversarial ones built to land on the
// roundings where a 64-bit intermediate decides the result. Deterministic for a given seed on
// every platform (mt19937_64 is fully specified), so the x86 run can produce a table that the
// aarch64 run checks.
namespace dorvane::testing {

enum class Step { DivideBy100, AddOne, Multiply, Divide, AmountToDouble };
inline constexpr Step kAllSteps[] = {Step::DivideBy100, Step::AddOne, Step::Multiply, Step::Divide,
                                     Step::AmountToDouble};

std::string_view stepName(Step step);

// One input: `amount` is the amount, t or a; `x` is the rate, r or s, as the step needs.
struct StepCase {
    Step step = Step::Multiply;
    Amount amount = 0;
    double x = 0;
};

// A step's outcome in a comparable form: the bits of a double, or an amount; `fits` is false
// when an amount result does not fit.
struct StepResult {
    bool fits = true;
    std::uint64_t bits = 0;
    bool operator==(const StepResult&) const = default;
};

StepResult doubleResult(double d);
StepResult amountResult(std::optional<Amount> a);

// The shipped integer arithmetic.
StepResult runShipped(const StepCase& c);

// The inputs of the differential run: a seed per step and one million inputs each, alternately
// random and adversarial.
inline constexpr std::uint64_t kDifferentialSeed = 20261215;
inline constexpr std::uint64_t kDifferentialCases = 1'000'000;

// Folds results into one number, so that a run of a million results can be recorded on one
// machine and compared on another.
class ResultDigest {
public:
    void add(const StepResult& r);
    std::uint64_t value() const { return m_value; }

private:
    std::uint64_t m_value = 0xcbf29ce484222325; // FNV-1a offset basis
};

class CaseGenerator {
public:
    explicit CaseGenerator(std::uint64_t seed)
        : m_rng(seed) {}

    StepCase random(Step step);
    StepCase adversarial(Step step);
    // Input number `index` of the differential run: odd ones adversarial.
    StepCase differential(Step step, std::uint64_t index) {
        return (index & 1) != 0 ? adversarial(step) : random(step);
    }

private:
    std::uint64_t bits() { return m_rng(); }
    std::uint64_t below(std::uint64_t n) { return m_rng() % n; }
    bool coin() { return (m_rng() & 1) != 0; }
    Amount randomAmount();
    double randomDouble(int minExponent, int maxExponent);
    double decimalRate();

    StepCase nearTieProduct();
    StepCase decimalHalfProduct();
    StepCase productNearLimit();
    StepCase nearTieQuotient();
    StepCase decimalHalfQuotient();
    double nearMidpointSummand();

    std::mt19937_64 m_rng;
};

} // namespace dorvane::testing
