#pragma once

#include "amount.h"
#include "number_text.h"

#include <string>
#include <string_view>

namespace dorvane {

// What "Calculate" writes: the texts that Set Value stores in the VAT and net fields.
struct VatFieldTexts {
    std::u16string vat;
    std::u16string net;
};

// The whole calculation over the stored texts of the rate and gross fields: the VAT contained in
// the gross amount, set into the VAT field and read back from its text, and the net amount taken
// from that. Throws std::overflow_error("Floating point overflow") for a rate beyond the range of
// a double and std::domain_error("Invalid floating point operation") when gross × rate ÷ 100 does
// not fit an amount; then nothing is to be written.
VatFieldTexts calculateVat(std::u16string_view rateText, std::u16string_view grossText,
                           const RegionalSettings& settings);

} // namespace dorvane
