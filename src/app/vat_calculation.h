#pragma once

#include "number_text.h"

#include <string>
#include <string_view>

namespace dorvane {

// What "Calculate" writes: the stored texts that Set Value gives the VAT and net fields.
struct VatFieldTexts {
    std::u16string vat;
    std::u16string net;
};

// The whole calculation over the stored texts of the rate and gross fields. Throws
// std::overflow_error("Floating point overflow") for a rate beyond the range of a double and
// std::domain_error("Invalid floating point operation") when the product does not fit an amount.
VatFieldTexts calculateVat(std::u16string_view rateText, std::u16string_view grossText,
                           const RegionalSettings& settings);

} // namespace dorvane
