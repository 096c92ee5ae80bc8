// Placeholder on x87 long double until the exact integer version lands; correct only on x86.
#include "extended_arithmetic.h"

#include <cmath>

namespace dorvane::extended {

namespace {
std::optional<Amount> roundToAmount(long double x) {
    const long double r = std::nearbyint(x);
    if (!(r >= -9223372036854775808.0L && r < 9223372036854775808.0L))
        return std::nullopt;
    return static_cast<Amount>(r);
}
} // namespace

double divideBy100(double rate) {
    return static_cast<double>(static_cast<long double>(rate) / 100);
}
double addOne(double r) { return static_cast<double>(static_cast<long double>(r) + 1); }
std::optional<Amount> multiply(Amount amount, double r) {
    return roundToAmount(static_cast<long double>(amount) * r);
}
std::optional<Amount> divide(Amount t, double s) {
    return roundToAmount(static_cast<long double>(t) / s);
}
double amountToDouble(Amount a) { return static_cast<double>(static_cast<long double>(a) / 10000); }

} // namespace dorvane::extended
