#pragma once

// The extended steps on the processor's own 80-bit long double, and the same steps in plain
// double as a foil that the differential test must be able to catch. Only where long double is
// the x87 format.
#include <cfloat>

#if LDBL_MANT_DIG == 64
#define DORVANE_HAVE_X87 1

#include "extended_cases.h"

#include <cmath>

namespace dorvane::testing {

inline std::optional<Amount> nearestAmount(long double x) {
    const long double rounded = std::nearbyint(x); // the FPU's mode: nearest, ties to even
    if (!(rounded >= -0x1p63L && rounded < 0x1p63L))
        return std::nullopt;
    return static_cast<Amount>(rounded);
}

inline StepResult runX87(const StepCase& c) {
    const long double x = c.x;
    const long double a = static_cast<long double>(c.amount);
    switch (c.step) {
    case Step::DivideBy100:
        return doubleResult(static_cast<double>(x / 100));
    case Step::AddOne:
        return doubleResult(static_cast<double>(x + 1));
    case Step::Multiply:
        return amountResult(nearestAmount(a * x));
    case Step::Divide:
        return amountResult(nearestAmount(a / x));
    case Step::AmountToDouble:
        return doubleResult(static_cast<double>(a / 10000));
    }
    return {};
}

inline std::optional<Amount> nearestAmount(double x) {
    const double rounded = std::nearbyint(x);
    if (!(rounded >= -0x1p63 && rounded < 0x1p63))
        return std::nullopt;
    return static_cast<Amount>(rounded);
}

inline StepResult runPlainDouble(const StepCase& c) {
    const double a = static_cast<double>(c.amount);
    switch (c.step) {
    case Step::DivideBy100:
        return doubleResult(c.x / 100);
    case Step::AddOne:
        return doubleResult(c.x + 1);
    case Step::Multiply:
        return amountResult(nearestAmount(a * c.x));
    case Step::Divide:
        return amountResult(nearestAmount(a / c.x));
    case Step::AmountToDouble:
        return doubleResult(a / 10000);
    }
    return {};
}

} // namespace dorvane::testing

#endif
