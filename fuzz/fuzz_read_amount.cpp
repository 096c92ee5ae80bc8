// Reading any stored text as an amount: no crash, no undefined behaviour, no hang, and a value
// that survives being set into a field and read again.
#include "fuzz_input.h"
#include "number_text.h"

#include <cstdlib>

using namespace dorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const RegionalSettings settings = fuzz::settingsFrom(data);
    const std::u16string text = fuzz::longTextFrom(data);

    const Amount amount = readAmount(text, settings);
    formatAmount(amount, settings);
    constexpr Amount kExactBelow = 1'000'000'000'000'000; // 10^11 in ten-thousandths
    if (fuzz::separatorReadable(settings.decimalSeparator) && amount > -kExactBelow &&
        amount < kExactBelow && readAmount(plainAmountText(amount, settings), settings) != amount)
        std::abort();
    return 0;
}
