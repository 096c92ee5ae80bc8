#include "vat_calculation.h"

#include "extended_arithmetic.h"

#include <optional>
#include <stdexcept>

namespace dorvane {

namespace {

constexpr const char* kInvalidOperation = "Invalid floating point operation";

// gross × r rounded to ten-thousandths, then ÷ s rounded again: two roundings, not one. Only
// called with gross > 0 and r > 0, so s >= 1 and the quotient never exceeds the product.
Amount vatFromProduct(Amount gross, double r, double s) {
    const std::optional<Amount> t = extended::multiply(gross, r);
    if (!t)
        throw std::domain_error(kInvalidOperation);
    const std::optional<Amount> vat = extended::divide(*t, s);
    if (!vat)
        throw std::domain_error(kInvalidOperation);
    return *vat;
}

} // namespace

VatFieldTexts calculateVat(std::u16string_view rateText, std::u16string_view grossText,
                           const RegionalSettings& settings) {
    const double rate = readRate(rateText, settings);
    const double r = extended::divideBy100(rate);
    const double s = extended::addOne(r); // also when unused: a rate of -100 gives 0 here
    const Amount gross = readAmount(grossText, settings);

    // The rate is read again only once the gross amount has passed; otherwise Set Value with the
    // integer zero stores "0".
    VatFieldTexts texts{std::u16string(1, u'0'), {}};
    if (gross > 0 && readRate(rateText, settings) > 0)
        texts.vat = plainAmountText(vatFromProduct(gross, r, s), settings);

    // The net comes from what the VAT field gives back, which differs from the computed VAT
    // once that has more than 15 significant digits. The VAT is zero or lies between zero and a
    // positive gross, so the difference cannot overflow.
    const Amount vatHeld = readAmount(texts.vat, settings);
    const Amount net = readAmount(grossText, settings) - vatHeld;
    texts.net = plainAmountText(net, settings);
    return texts;
}

} // namespace dorvane
