// Reading any stored text as a rate: no crash, no undefined behaviour, no hang; either the
// overflow error or a finite rate that shows and reads back as shown.
#include "fuzz_input.h"
#include "number_text.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

using namespace dorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const RegionalSettings settings = fuzz::settingsFrom(data);
    const std::u16string text = fuzz::longTextFrom(data);

    double rate = 0;
    try {
        rate = readRate(text, settings);
    } catch (const std::overflow_error& e) {
        if (std::strcmp(e.what(), "Floating point overflow") != 0)
            std::abort();
        return 0;
    }
    if (!std::isfinite(rate))
        std::abort();
    formatRate(rate, settings);
    if (fuzz::separatorReadable(settings.decimalSeparator)) {
        // Leaving the field unedited stores the shown rate plainly; it reads back as shown.
        const double back = readRate(plainShownRate(rate, settings), settings);
        const double tolerance =
            std::fabs(rate) >= 1e18 ? 0 : std::fmax(0.0051, std::fabs(rate) * 1e-15);
        if (std::fabs(back - rate) > tolerance)
            std::abort();
    }
    return 0;
}
