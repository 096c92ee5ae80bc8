#include "text_fit.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace dorvane {

namespace {
// Steps between the floor and the full size: fine enough that a text is never more than about
// 1 % smaller than it could be, coarse enough that a fit lays out at most five sizes.
constexpr int ScaleSteps = 16;
// The caret stands one pixel right of the last character when the text fits.
constexpr int CaretWidth = 1;
} // namespace

qreal fittingScale(const std::function<qreal(qreal scale)>& widthAt, qreal available, qreal floor) {
    if (widthAt(1) <= available)
        return 1;
    if (floor >= 1 || widthAt(floor) > available)
        return floor;
    // Step `low` is known to fit and step `high` not to; halve the steps between them.
    int low = 0;
    int high = ScaleSteps;
    const auto scaleAt = [floor](int step) { return floor + (1 - floor) * step / ScaleSteps; };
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
    return static_cast<int>(std::lround(exact.horizontalAdvance(text))) + CaretWidth +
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

TextFit fitText(const QString& text, const QFont& font, qreal available, qreal floor) {
    TextFit fit;
    fit.lineEditFits = lineEditTextWidth(text, font) <= available;
    fit.scale = fittingScale(
        [&](qreal s) { return drawnTextWidth(text, s == 1 ? font : scaledFont(font, s)); },
        available, floor);
    fit.font = fit.scale == 1 ? font : scaledFont(font, fit.scale);
    fit.shown = text;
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
