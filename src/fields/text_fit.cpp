#include "text_fit.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <limits>

namespace dorvane {

namespace {
// Steps between the floor and the full size: fine enough that a text is never more than about
// 1 % smaller than it could be, coarse enough that a fit lays out at most five sizes.
constexpr int kScaleSteps = 16;
// Laying out a text costs time in its length, a second and more for a megabyte. A longer text
// is first measured by this many characters of its start: a start that does not fit even at
// the smallest size stands for the whole, which fits still less, and is cut the same way.
constexpr qsizetype kMeasuredStart = 1024;
} // namespace

qreal fittingScale(const std::function<qreal(qreal scale)>& widthAt, qreal available, qreal floor) {
    if (widthAt(1) <= available)
        return 1;
    if (floor >= 1 || widthAt(floor) > available)
        return floor;
    // Step `low` is known to fit and step `high` not to; halve the steps between them.
    int low = 0;
    int high = kScaleSteps;
    const auto scaleAt = [floor](int step) { return floor + (1 - floor) * step / kScaleSteps; };
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        if (widthAt(scaleAt(middle)) <= available)
            low = middle;
        else
            high = middle;
    }
    return scaleAt(low);
}

QFont scaledFont(const QFont& font, qreal scale) {
    QFont scaled = font;
    if (font.pointSizeF() > 0)
        scaled.setPointSizeF(font.pointSizeF() * scale);
    else
        scaled.setPixelSize(std::max(1, static_cast<int>(std::floor(font.pixelSize() * scale))));
    return scaled;
}

TextExtent measureText(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(text), metrics.boundingRect(text)};
}

int lineEditTextWidth(const TextExtent& extent, const QFont& font) {
    // As a line edit measures: whole pixels, and the font's overhangs rather than the text's.
    const QFontMetrics metrics(font);
    return qRound(extent.advance) + kCaretWidth + std::max(0, -metrics.minLeftBearing()) +
           std::max(0, -metrics.minRightBearing());
}

int lineEditTextWidth(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    return lineEditTextWidth(TextExtent{metrics.horizontalAdvance(text), {}}, font);
}

qreal drawnTextRight(const TextExtent& extent) {
    return std::max(extent.advance, extent.ink.right());
}

qreal drawnTextWidth(const TextExtent& extent) {
    return drawnTextRight(extent) - std::min<qreal>(0, extent.ink.left());
}

qreal drawnTextRight(const QString& text, const QFont& font) {
    return drawnTextRight(measureText(text, font));
}

qreal drawnTextWidth(const QString& text, const QFont& font) {
    return drawnTextWidth(measureText(text, font));
}

QString measuredPart(const QString& text) {
    return text.size() > kMeasuredStart ? text.left(kMeasuredStart) : text;
}

TextFit fitText(const QString& text, const QFont& font, qreal available, qreal floor) {
    return fitText(text, font, measureText(measuredPart(text), font), available, floor);
}

TextFit fitText(const QString& whole, const QFont& font, const TextExtent& partAtFontSize,
                qreal available, qreal floor) {
    // Only the start of a long text is laid out when it shows that the whole cannot fit.
    const QString start = measuredPart(whole);
    const bool startStands =
        start.size() == whole.size() || drawnTextWidth(start, scaledFont(font, floor)) > available;
    const QString& text = startStands ? start : whole;
    const TextExtent atFontSize = startStands ? partAtFontSize : measureText(whole, font);
    // Each layout of a text is a shaping of it; the one at the font's own size serves the line
    // edit's measure and the first try both.
    TextFit fit;
    fit.lineEditFits = lineEditTextWidth(atFontSize, font) <= available;
    const auto widthAt = [&](qreal s) {
        return s == 1 ? drawnTextWidth(atFontSize) : drawnTextWidth(text, scaledFont(font, s));
    };
    fit.scale = fittingScale(widthAt, available, floor);
    fit.font = fit.scale == 1 ? font : scaledFont(font, fit.scale);
    fit.shown = whole;
    if (widthAt(fit.scale) > available) {
        const QFontMetricsF metrics(fit.font);
        fit.shown = metrics.elidedText(text, Qt::ElideRight, available);
        // Qt measures by advance; a last glyph's overhang may still need a character less.
        while (fit.shown.size() > 1 && drawnTextWidth(fit.shown, fit.font) > available)
            fit.shown = fit.shown.chopped(2) + QChar(0x2026);
        fit.elided = true;
    }
    return fit;
}

TextLine::TextLine(const QString& text, const QFont& font)
    : m_layout(text, font) {
    QTextOption option = m_layout.textOption();
    option.setTextDirection(Qt::LeftToRight);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    m_layout.setTextOption(option);
    m_layout.beginLayout();
    m_line = m_layout.createLine();
    m_layout.endLayout();
}

std::pair<qreal, qreal> TextLine::characterSpan(int offset) const {
    if (offset < 0 || offset >= m_layout.text().size())
        return {0, 0};
    // The caret places between characters are ambiguous where the direction changes; the
    // glyphs drawn for the character are not.
    qreal left = std::numeric_limits<qreal>::max();
    qreal right = std::numeric_limits<qreal>::lowest();
    for (const QGlyphRun& run : m_layout.glyphRuns(offset, 1)) {
        const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
        const QList<QPointF> positions = run.positions();
        for (qsizetype g = 0; g < positions.size() && g < advances.size(); ++g) {
            left = std::min(left, positions[g].x());
            right = std::max(right, positions[g].x() + advances[g].x());
        }
    }
    if (left >= right)
        return {0, 0};
    return {left, right};
}

int TextLine::characterAt(qreal x) const {
    // The character under `x` is next to the caret place nearest to it, on one side or the
    // other, by the order in which they are stored.
    const int nearest = caretPositionAt(x);
    for (int offset = nearest - 2; offset <= nearest + 1; ++offset) {
        const auto [left, right] = characterSpan(offset);
        if (left < right && x >= left && x < right)
            return offset;
    }
    return -1;
}

qreal TextLine::caretX(int position) const { return m_line.cursorToX(position); }

int TextLine::caretPositionAt(qreal x) const { return m_line.xToCursor(x); }

} // namespace dorvane
