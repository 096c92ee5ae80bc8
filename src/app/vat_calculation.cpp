// Placeholder: the calculation replaces this file.
#include "vat_calculation.h"

namespace dorvane {
VatFieldTexts calculateVat(std::u16string_view, std::u16string_view, const RegionalSettings&) {
    return {u"0", u"0"};
}
} // namespace dorvane
