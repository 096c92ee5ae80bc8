#include "text_fit.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace dorvane {

namespace {
// Steps between the floor and the full size: fine enough that a text is never more than about
// 1 % smaller than it could be, coarse enough that a fit lays out at most five sizes.
constexpr int kScaleSteps = 16;
// The caret stands one pixel right of the last character when the text fits.
constexpr int kCaretWidth = 1;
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

int lineEditTextWidth(const QString& text, const QFont& font) {
    // As a line edit measures: whole pixels, and the font's overhangs rather than the text's.
    const QFontMetrics metrics(font);
    const QFontMetricsF exact(font);
    return static_cast<int>(std::lround(exact.horizontalAdvance(text))) + kCaretWidth +
           std::max(0, -metrics.minLeftBearing()) + std::max(0, -metrics.minRightBearing());
}

qreal drawnTextRight(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right());
}

qreal drawnTextWidth(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    return drawnTextRight(text, font) - std::min<qreal>(0, metrics.boundingRect(text).left());
}

QString measuredPart(const QString& text) {
    return text.size() > kMeasuredStart ? text.left(kMeasuredStart) : text;
}

TextFit fitText(const QString& whole, const QFont& font, qreal available, qreal floor) {
    TextFit fit;
    const QString start = measuredPart(whole);
    const bool startTooWide =
        start.size() < whole.size() && drawnTextWidth(start, scaledFont(font, floor)) > available;
    // Only the start is laid out when it shows that the whole cannot fit.
    const QString& text = startTooWide ? start : whole;
    fit.lineEditFits = lineEditTextWidth(text, font) <= available;
    fit.scale = fittingScale(
        [&](qreal s) { return drawnTextWidth(text, s == 1 ? font : scaledFont(font, s)); },
        available, floor);
    fit.font = fit.scale == 1 ? font : scaledFont(font, fit.scale);
    fit.shown = whole;
    if (drawnTextWidth(text, fit.font) > available) {
        const QFontMetricsF metrics(fit.font);
        fit.shown = metrics.elidedText(text, Qt::ElideRight, available);
        // Qt measures by advance; a last glyph's overhang may still need a character less.
        while (fit.shown.size() > 1 && drawnTextWidth(fit.shown, fit.font) > available)
            fit.shown = fit.shown.chopped(2) + QChar(0x2026);
        fit.elided = true;
    }
    return fit;
}

} // namespace dorvane
