#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <functional>
#include <utility>

namespace dorvane {

// The smallest share of a field's own font size that its text is shrunk to before it is cut.
// At the window's 8-point font this is 6.4 points (about 8.5 pixels at 96 dpi): digits stay
// apart and the decimal separator stays visible; below it, a "1" next to a "’" or a "." blurs.
inline constexpr qreal kMinimumTextScale = 0.8;

// The largest scale between `floor` and 1 at which `widthAt(scale)` is at most `available`,
// searched in sixteenths of the span so that only a few sizes are ever laid out. Returns 1 when
// the text fits at its own size, and `floor` when it does not fit even there: the caller then
// cuts the text. Any scale other than `floor` that it returns has been measured to fit, even
// where a hinted font's width does not shrink evenly with its size.
qreal fittingScale(const std::function<qreal(qreal scale)>& widthAt, qreal available, qreal floor);

// How a text is drawn in a space it may not fit.
struct TextFit {
    QFont font;      // the font to draw in: the given one, or a smaller copy of it
    QString shown;   // the text drawn: the whole text, or its start followed by "…"
    qreal scale = 1; // the font's size over the given font's size
    bool elided = false;
    // Whether a plain line edit shows the whole text in the given font without scrolling; it
    // keeps room for the widest overhang of any glyph of the font, so it scrolls sooner.
    bool lineEditFits = true;
};

// A text laid out once in a font: its advance and the rectangle its glyphs' ink covers, relative
// to its origin on the baseline.
struct TextExtent {
    qreal advance = 0;
    QRectF ink;
};
TextExtent measureText(const QString& text, const QFont& font);

// Fits `text` into a line of `available` pixels: whole in `font` if it fits, else whole in the
// largest smaller font down to `floor` times its size, else in that smallest font cut at the end
// with "…". Counted is the width the text's own glyphs cover (drawnTextWidth). A text of more
// than a thousand characters whose start does not fit at `floor` is measured by that start
// only. `partAtFontSize` is measureText(measuredPart(text), font), for a caller that has it.
TextFit fitText(const QString& text, const QFont& font, qreal available,
                qreal floor = kMinimumTextScale);
TextFit fitText(const QString& text, const QFont& font, const TextExtent& partAtFontSize,
                qreal available, qreal floor = kMinimumTextScale);

// The part of `text` that stands for it where only its height or its start matters: all of it,
// or its first thousand characters when it is longer.
QString measuredPart(const QString& text);

// The width `text` covers when drawn in `font`: from its origin or its leftmost ink, whichever
// is further left, to its advance or its rightmost ink, whichever is further right.
qreal drawnTextWidth(const QString& text, const QFont& font);
qreal drawnTextWidth(const TextExtent& extent);
// Where that covered width ends, measured from the text's origin.
qreal drawnTextRight(const QString& text, const QFont& font);
qreal drawnTextRight(const TextExtent& extent);

// `font` at `scale` times its size (point sizes stay fractional; a pixel size rounds down).
QFont scaledFont(const QFont& font, qreal scale);

// The caret's own pixel, which a line edit keeps free after a right-aligned text that fits.
inline constexpr int kCaretWidth = 1;

// The width a line edit needs to show `text` in `font` without scrolling: its advance rounded
// to whole pixels, the caret's pixel and the font's widest left and right glyph overhangs.
int lineEditTextWidth(const QString& text, const QFont& font);
int lineEditTextWidth(const TextExtent& extent, const QFont& font);

// A text laid out on one left-to-right line, as the fields draw it whatever the script of its
// characters: Qt would otherwise take the paragraph's direction from its first strong character,
// and an amount ending in an Arabic currency symbol would run right to left. Positions are in
// pixels from the text's origin, and a right-to-left run's characters stand where they are
// drawn, not in the order they are stored.
class TextLine {
public:
    TextLine(const QString& text, const QFont& font);

    // The span the glyphs drawn for the character at `offset` cover, their advances included:
    // left and right, left < right; {0, 0} for an offset outside the text or a character
    // drawn with no glyph of its own.
    std::pair<qreal, qreal> characterSpan(int offset) const;
    // The offset of the character whose span holds `x`, or -1 where none does.
    int characterAt(qreal x) const;
    // Where the caret stands at `position` (0 to the text's length), and the position nearest
    // to `x`.
    qreal caretX(int position) const;
    qreal width() const { return m_line.naturalTextWidth(); }
    int caretPositionAt(qreal x) const;

private:
    QTextLayout m_layout;
    QTextLine m_line;
};

} // namespace dorvane
