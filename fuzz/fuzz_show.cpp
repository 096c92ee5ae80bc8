// Showing any amount and any rate under any settings: no crash, no undefined behaviour; the
// plain shown texts and the set-value text read back as what was shown or set.
#include "fuzz_input.h"
#include "number_text.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

using namespace dorvane;

namespace {

void checkAmount(Amount amount, const RegionalSettings& settings) {
    formatAmount(amount, settings);
    if (!fuzz::separatorReadable(settings.decimalSeparator))
        return;
    // The shown amount: whole cents, within half a cent, a tie on an even cent.
    const Amount shown = readAmount(plainShownAmount(amount, settings), settings);
    const Amount difference = shown > amount ? shown - amount : amount - shown;
    if (shown % 100 != 0 || difference > 50 || (difference == 50 && shown / 100 % 2 != 0))
        std::abort();
    // Set Value writes a text that reads back as an amount again, never as zero.
    if (amount != 0 && readAmount(plainAmountText(amount, settings), settings) == 0)
        std::abort();
}

void checkRate(double rate, const RegionalSettings& settings) {
    try {
        formatRate(rate, settings);
        plainShownRate(rate, settings);
    } catch (const std::overflow_error&) {
        if (!std::isinf(rate))
            std::abort();
        return;
    } catch (const std::domain_error&) {
        if (!std::isnan(rate))
            std::abort();
        return;
    }
    if (!std::isfinite(rate))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const auto amount = data.ConsumeIntegral<Amount>();
    const auto rateBits = data.ConsumeIntegral<std::uint64_t>();
    double rate = 0;
    std::memcpy(&rate, &rateBits, sizeof rate);
    const RegionalSettings settings = fuzz::settingsFrom(data);
    checkAmount(amount, settings);
    checkRate(rate, settings);
    return 0;
}
