/*
 * Computes caret moves and double-click selections by scanning the text outward from a position,
 * with no state kept between calls. The public functions first return out-of-range positions
 * unchanged, which keeps the indexing after that check within the text. Forward word moves cross a
 * word and then white space, backward ones the reverse, so both land on word starts or the ends of
 * the text; wordAt combines the two.
 */
#include "caret_steps.h"

#include <string_view>

namespace dorvane {

namespace {

// The punctuation a line edit stops at between words.
constexpr std::u16string_view kWordSeparators = u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\";

bool isWordSeparator(QChar c) { return kWordSeparators.find(c.unicode()) != kWordSeparators.npos; }

bool isSpaceAt(QStringView text, qsizetype i) { return text[i].isSpace(); }
bool isSeparatorAt(QStringView text, qsizetype i) { return isWordSeparator(text[i]); }

// The offset just past the last character counts as inside, since the caret can stand there.
bool outside(QStringView text, qsizetype position) {
    return position < 0 || position > text.size();
}

} // namespace

qsizetype nextCharacterPosition(QStringView text, qsizetype position) {
    if (outside(text, position) || position == text.size())
        return position;
    ++position;
    // Both halves are checked, so an unpaired surrogate is passed as one character.
    if (position < text.size() && text[position - 1].isHighSurrogate() &&
        text[position].isLowSurrogate())
        ++position;
    return position;
}

qsizetype previousCharacterPosition(QStringView text, qsizetype position) {
    if (outside(text, position) || position == 0)
        return position;
    --position;
    if (position > 0 && text[position].isLowSurrogate() && text[position - 1].isHighSurrogate())
        --position;
    return position;
}

qsizetype nextWordPosition(QStringView text, qsizetype position) {
    if (outside(text, position))
        return position;
    const qsizetype end = text.size();
    // In "12.50 kg" successive calls from 0 give 2, 3, 6 and 8. From white space neither branch
    // moves and only the space is crossed.
    if (position < end && isSeparatorAt(text, position)) {
        while (position < end && isSeparatorAt(text, position))
            ++position;
    } else {
        while (position < end && !isSpaceAt(text, position) && !isSeparatorAt(text, position))
            ++position;
    }
    while (position < end && isSpaceAt(text, position))
        ++position;
    return position;
}

qsizetype previousWordPosition(QStringView text, qsizetype position) {
    if (outside(text, position))
        return position;
    while (position > 0 && isSpaceAt(text, position - 1))
        --position;
    if (position > 0 && isSeparatorAt(text, position - 1)) {
        while (position > 0 && isSeparatorAt(text, position - 1))
            --position;
    } else {
        while (position > 0 && !isSpaceAt(text, position - 1) && !isSeparatorAt(text, position - 1))
            --position;
    }
    return position;
}

WordSpan wordAt(QStringView text, qsizetype position) {
    if (outside(text, position))
        return {position, position};
    // As a line edit does: the word that ends after the character clicked on.
    const qsizetype after = position < text.size() ? position + 1 : position;
    // Starting one past the clicked character lets the backward scan include it: a click at 3 in
    // "12.50 kg" gives start 3, a forward end of 6 and, once the space is trimmed, {3, 5}.
    const qsizetype start = previousWordPosition(text, after);
    qsizetype end = nextWordPosition(text, start);
    while (end > position && isSpaceAt(text, end - 1))
        --end;
    return {start, end};
}

} // namespace dorvane
