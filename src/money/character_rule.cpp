#include "character_rule.h"

#include "decimal_digits.h"

namespace dorvane {

namespace {

using digits::isDigit;

// The character rule with what it needs to know about the text before the character.
struct TextBefore {
    bool holdsPlus;
    bool holdsMinus;
    bool holdsDecimalSeparator;
};

bool accepts(char16_t c, std::size_t position, TextBefore before, bool replacingSelection,
             const RegionalSettings& settings, char16_t creationSeparator) {
    if (isDigit(c) || c == creationSeparator)
        return true;
    if (c == settings.decimalSeparator)
        return !before.holdsDecimalSeparator;
    if (c == u'+')
        return position == 1 && (!before.holdsPlus || replacingSelection);
    if (c == u'-')
        return position == 1 && (!before.holdsMinus || replacingSelection);
    return false;
}

} // namespace

bool isCharAccepted(char16_t c, std::size_t position, std::u16string_view s,
                    bool replacingSelection, const RegionalSettings& settings,
                    char16_t creationSeparator) {
    const TextBefore before{s.find(u'+') != std::u16string_view::npos,
                            s.find(u'-') != std::u16string_view::npos,
                            s.find(settings.decimalSeparator) != std::u16string_view::npos};
    return accepts(c, position, before, replacingSelection, settings, creationSeparator);
}

std::u16string filterStoredText(std::u16string_view text, const RegionalSettings& settings,
                                char16_t creationSeparator) {
    // What the rule asks of the text before each character is tracked as we go, so that a long
    // text costs one pass.
    std::u16string kept;
    kept.reserve(text.size());
    TextBefore before{false, false, false};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (accepts(c, i + 1, before, false, settings, creationSeparator))
            kept.push_back(c);
        before.holdsPlus = before.holdsPlus || c == u'+';
        before.holdsMinus = before.holdsMinus || c == u'-';
        before.holdsDecimalSeparator =
            before.holdsDecimalSeparator || c == settings.decimalSeparator;
    }
    return kept;
}

} // namespace dorvane
