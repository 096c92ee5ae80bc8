#pragma once

#include <QStringView>

namespace dorvane {

// Where the caret goes on the keys that move it by a character or by a word, as a line edit moves
// it in a left-to-right text, worked out from the characters next to it only: the field answers
// in the same time on a text of megabytes, which a line edit first lays out whole. A position is
// an offset into `text`; one outside it is returned unchanged.

// One character on: past a surrogate pair as a whole.
qsizetype nextCharacterPosition(QStringView text, qsizetype position);
qsizetype previousCharacterPosition(QStringView text, qsizetype position);

// A word is a run of characters other than white space and punctuation ("1234", "12" and "50" of
// "12.50"); a run of punctuation is a word of its own, and the white space after a word belongs
// to it. Forward: to the end of the word at the caret and its white space. Back: over white space,
// to the start of the word before the caret.
qsizetype nextWordPosition(QStringView text, qsizetype position);
qsizetype previousWordPosition(QStringView text, qsizetype position);

// The word a double click at `position` selects: from the start of the word the character at
// `position` belongs to up to its end without the white space after it. Returns {start, end}.
struct WordSpan {
    qsizetype start;
    qsizetype end;
};
WordSpan wordAt(QStringView text, qsizetype position);

} // namespace dorvane
