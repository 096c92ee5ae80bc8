#pragma once

#include "regional_settings.h"

#include <string>
#include <string_view>

// Which characters a numeric field keeps, while typing and in the text it stores.
namespace dorvane {

// Whether character `c` may stand at 1-based position `position` of a text, checked against `s`
// (the whole shown text when typing, the text before `position` when storing).
// `replacingSelection` is true when typing over a selection. `creationSeparator` is the decimal
// separator of the field's creation, which stays typeable after a change of settings.
bool isCharAccepted(char16_t c, std::size_t position, std::u16string_view s,
                    bool replacingSelection, const RegionalSettings& settings,
                    char16_t creationSeparator);

// The characters of `text` that the character rule keeps, in order: what a field stores.
std::u16string filterStoredText(std::u16string_view text, const RegionalSettings& settings,
                                char16_t creationSeparator);

} // namespace dorvane
