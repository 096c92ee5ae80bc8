// How a field draws a text that is wider than it: the size search on its own, then the real
// field in the window's font and size on the offscreen platform.
#include "numeric_edit.h"
#include "regional_settings.h"
#include "text_fit.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QtTest>

#include <cstdlib>
#include <memory>
#include <utility>

using dorvane::Amount;
using dorvane::drawnTextWidth;
using dorvane::fitText;
using dorvane::fittingScale;
using dorvane::kMinimumTextScale;
using dorvane::NumericEdit;
using dorvane::RegionalSettings;

namespace {

// The field's size and font in the calculator window at 96 dpi.
constexpr int FieldWidth = 97;
constexpr int FieldHeight = 21;
constexpr int kDesignFontPoints = 8;

// Swiss German: "CHF 1’234’567.89", the layout where a million no longer fitted.
RegionalSettings swissSettings() {
    RegionalSettings settings;
    settings.currencySymbol = u"CHF";
    settings.positiveCurrencyFormat = 2;
    settings.negativeCurrencyFormat = 2;
    settings.thousandsSeparator = u'\u2019';
    settings.decimalSeparator = u'.';
    return settings;
}

// Saudi Arabian: "115.00 ر.س", no grouping; negative "-115.00 ر.س".
RegionalSettings saudiSettings() { return {u"\u0631.\u0633", 3, 8, u'\0', u'.'}; }

// Israeli: "₪ 115.00"; negative "₪ 115.00-".
RegionalSettings israeliSettings() { return {u"\u20AA", 2, 11, u',', u'.'}; }

QFont designFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(kDesignFontPoints);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// A result field and a button to take the focus from it, laid out as in the calculator window.
class FitWindow : public QWidget {
public:
    FitWindow() {
        setFont(designFont());
        field = new NumericEdit(NumericEdit::DisplayFormat::Currency, swissSettings(), this);
        field->setFieldReadOnly(true);
        field->setGeometry(64, 56, FieldWidth, FieldHeight);
        button = new QPushButton(QStringLiteral("Calculate"), this);
        button->setGeometry(8, 112, 73, 25);
        resize(171, 164);
    }
    NumericEdit* field;
    QPushButton* button;
};

} // namespace

Q_DECLARE_METATYPE(RegionalSettings)

class FieldFitTest : public QObject {
    Q_OBJECT

private slots:
    // Widths that grow evenly with the size; the search returns the largest of its steps that
    // fits: steps are sixteenths of the span between the floor and 1.
    void scaleSearch_data() {
        QTest::addColumn<qreal>("fullWidth");
        QTest::addColumn<qreal>("available");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("fits as it is") << 80.0 << 90.0 << 1.0;
        QTest::newRow("fits exactly") << 90.0 << 90.0 << 1.0;
        QTest::newRow("shrinks to the step that fits") << 100.0 << 90.2 << 0.9;
        QTest::newRow("shrinks to the step below") << 100.0 << 89.9 << 0.8875;
        QTest::newRow("one step above the floor") << 110.0 << 89.4 << 0.8125;
        QTest::newRow("fits at the floor alone") << 112.5 << 90.2 << 0.8;
        QTest::newRow("too wide even at the floor") << 200.0 << 90.0 << 0.8;
    }
    void scaleSearch() {
        QFETCH(qreal, fullWidth);
        QFETCH(qreal, available);
        QFETCH(qreal, scale);
        const auto widthAt = [fullWidth](qreal s) { return fullWidth * s; };
        QCOMPARE(fittingScale(widthAt, available, kMinimumTextScale), scale);
    }

    // A hinted font need not narrow at every smaller size: the scale returned was measured.
    void scaleSearchOnUnevenWidths() {
        // Every odd sixteenth is 6 pixels wider than its neighbours.
        const auto widthAt = [](qreal s) {
            const int step = qRound((s - kMinimumTextScale) / (1 - kMinimumTextScale) * 16);
            return 100 * s + (step % 2 ? 6 : 0);
        };
        const qreal scale = fittingScale(widthAt, 91.0, kMinimumTextScale);
        QVERIFY(scale > kMinimumTextScale);
        QVERIFY2(widthAt(scale) <= 91.0, qPrintable(QString::number(scale)));
    }

    // Real texts in the window's font in the field's line of text.
    void fitInDesignFont_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shrunk");
        QTest::addColumn<bool>("elided");
        QTest::newRow("zero") << QStringLiteral("CHF 0.00") << false << false;
        QTest::newRow("a million") << QStringLiteral("CHF 1\u2019234\u2019567.89") << true << false;
        QTest::newRow("the largest amount")
            << QStringLiteral("CHF 922\u2019337\u2019203\u2019685\u2019477.58") << true << true;
        QTest::newRow("ten megabytes of digits")
            << QStringLiteral("1234567890").repeated(1024 * 1024) << true << true;
    }
    void fitInDesignFont() {
        QFETCH(QString, text);
        QFETCH(bool, shrunk);
        QFETCH(bool, elided);
        FitWindow window;
        const qreal available = lineWidth(window.field);
        const dorvane::TextFit fit = fitText(text, designFont(), available);
        QCOMPARE(fit.scale < 1, shrunk);
        QCOMPARE(fit.elided, elided);
        QVERIFY2(drawnTextWidth(fit.shown, fit.font) <= available,
                 qPrintable(QStringLiteral("%1 in %2").arg(fit.shown).arg(available)));
        if (elided) {
            QCOMPARE(fit.scale, kMinimumTextScale);
            QVERIFY(fit.shown.endsWith(QChar(0x2026)));
            QVERIFY(text.startsWith(fit.shown.chopped(1)));
            // Cut as its first hundred characters are, which are laid out whole.
            QCOMPARE(fit.shown, fitText(text.left(100), designFont(), available).shown);
        } else {
            QCOMPARE(fit.shown, text);
        }
        if (shrunk)
            QVERIFY(fit.font.pointSizeF() < kDesignFontPoints);
    }

    // The field draws what fits, says what it cut, and never changes its text for it.
    void fieldShowsWhatFits_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("fitted");
        QTest::addColumn<bool>("elided");
        QTest::newRow("small") << "100" << QStringLiteral("CHF 100.00") << false << false;
        QTest::newRow("a million")
            << "1234567.89" << QStringLiteral("CHF 1\u2019234\u2019567.89") << true << false;
        QTest::newRow("the largest amount")
            << "922337203685477.58"
            << QStringLiteral("CHF 922\u2019337\u2019203\u2019685\u2019477.58") << true << true;
        QTest::newRow("the most negative amount")
            << "-922337203685477.58"
            << QStringLiteral("CHF-922\u2019337\u2019203\u2019685\u2019477.58") << true << true;
    }
    void fieldShowsWhatFits() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(bool, fitted);
        QFETCH(bool, elided);
        FitWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.button->setFocus(Qt::OtherFocusReason);
        NumericEdit* field = window.field;
        field->setFieldText(stored);
        const Amount amount = field->amountValue();

        QCOMPARE(field->text(), shown);
        QCOMPARE(field->drawsFittedText(), fitted);
        QCOMPARE(field->textFit().elided, elided);
        QCOMPARE(fittedDisplay(field), fitted ? field->textFit().shown : QString());
        const QString whole = elided ? shown : QString();
        QCOMPARE(field->toolTip(), whole);
        QCOMPARE(field->accessibleDescription(), whole);
        // Drawn inside the line of text: the first character's left and the last's right end.
        const QRect line = textLine(field);
        const QRect first = field->characterRect(0);
        QVERIFY2(first.left() >= line.left(), qPrintable(QString::number(first.left())));
        const int lastDrawn = static_cast<int>(field->textFit().shown.size()) - (elided ? 2 : 1);
        const QRect last = field->characterRect(lastDrawn);
        QVERIFY2(last.right() <= line.right(),
                 qPrintable(QStringLiteral("%1 > %2").arg(last.right()).arg(line.right())));
        QVERIFY(field->characterAt(first.center()) == 0);

        // With the focus it is an ordinary line edit in its own font; the text is the same.
        field->setFocus(Qt::TabFocusReason);
        QVERIFY(field->hasFocus());
        QVERIFY(!field->drawsFittedText());
        QCOMPARE(fittedDisplay(field), QString());
        QCOMPARE(field->text(), shown);
        field->selectAll();
        field->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), shown);
        window.button->setFocus(Qt::TabFocusReason);
        QCOMPARE(field->text(), shown);
        QCOMPARE(field->drawsFittedText(), fitted);
        QCOMPARE(fittedDisplay(field), fitted ? field->textFit().shown : QString());
        QCOMPARE(field->amountValue(), amount);
    }

    // Where a reader is told each character stands, against the field's own drawing: the
    // boxes span the ink, a hit test in each box finds its character, and the text stands at
    // the right end whatever the script of its currency symbol. An Arabic symbol after the
    // number runs right to left inside the left-to-right amount: its first letter is drawn
    // rightmost.
    void charactersWhereDrawn_data() {
        QTest::addColumn<RegionalSettings>("settings");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("fitted");
        QTest::addColumn<int>("rightmost"); // offset of the character drawn rightmost
        QTest::newRow("Swiss, as a line edit draws it") << swissSettings() << "100" << false << 9;
        QTest::newRow("Swiss, smaller") << swissSettings() << "1234567.89" << true << 15;
        QTest::newRow("Saudi, as a line edit draws it") << saudiSettings() << "115" << false << 7;
        QTest::newRow("Saudi, smaller") << saudiSettings() << "123456789.12" << true << 13;
        QTest::newRow("Saudi, negative") << saudiSettings() << "-15" << false << 7;
        QTest::newRow("Israeli, negative") << israeliSettings() << "-115" << false << 8;
    }
    void charactersWhereDrawn() {
        QFETCH(RegionalSettings, settings);
        QFETCH(QString, stored);
        QFETCH(bool, fitted);
        QFETCH(int, rightmost);
        FitWindow window;
        NumericEdit* field = window.field;
        field->setRegionalSettings(settings);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.button->setFocus(Qt::OtherFocusReason);
        field->setFieldText(stored);
        QCOMPARE(field->drawsFittedText(), fitted);
        QVERIFY(!field->textFit().elided);

        const auto [inkLeft, inkRight] = inkColumns(field);
        const QRect line = textLine(field);
        QVERIFY2(
            line.right() - inkRight <= 4,
            qPrintable(QStringLiteral("ink ends at %1 of %2").arg(inkRight).arg(line.right())));
        int leftmost = -1;
        int right = -1;
        int drawnRightmost = -1;
        for (int offset = 0; offset < field->text().size(); ++offset) {
            const QRect box = field->characterRect(offset);
            QVERIFY2(!box.isEmpty(), qPrintable(QString::number(offset)));
            QCOMPARE(field->characterAt(box.center()), offset);
            if (leftmost < 0 || box.left() < field->characterRect(leftmost).left())
                leftmost = offset;
            if (box.right() > right) {
                right = box.right();
                drawnRightmost = offset;
            }
        }
        QCOMPARE(leftmost, 0);
        QCOMPARE(drawnRightmost, rightmost);
        // The first box starts where the ink does, give or take the glyph's bearing; the last
        // one runs to the glyph's advance, a pixel or two past its ink.
        const int boxLeft = field->characterRect(0).left();
        QVERIFY2(std::abs(boxLeft - inkLeft) <= 1,
                 qPrintable(QStringLiteral("box from %1, ink from %2").arg(boxLeft).arg(inkLeft)));
        QVERIFY2(right >= inkRight && right - inkRight <= 2,
                 qPrintable(QStringLiteral("box to %1, ink to %2").arg(right).arg(inkRight)));
    }

    // A click into a smaller text puts the caret where the user pointed in it, though the field
    // then draws in its own font: before the character clicked on its left half.
    void clickIntoFittedTextPlacesCaretThere() {
        FitWindow window;
        NumericEdit* field = window.field;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.button->setFocus(Qt::OtherFocusReason);
        field->setFieldText(QStringLiteral("1234567.89"));
        QVERIFY(field->drawsFittedText());
        for (const int offset : {1, 6, 12}) {
            window.button->setFocus(Qt::OtherFocusReason);
            const QRect box = field->characterRect(offset);
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(box.left() + 1, box.center().y()));
            QVERIFY(field->hasFocus());
            QCOMPARE(field->cursorPosition(), offset);
        }
    }

    // A cut text that becomes short again drops its tooltip and description.
    void tooltipFollowsTheText() {
        FitWindow window;
        window.field->setFieldText(QStringLiteral("922337203685477.58"));
        QVERIFY(!window.field->toolTip().isEmpty());
        window.field->setAmountValue(Amount{10000});
        QCOMPARE(window.field->text(), QStringLiteral("CHF 1.00"));
        QVERIFY(window.field->toolTip().isEmpty());
        QVERIFY(window.field->accessibleDescription().isEmpty());
        QVERIFY(!window.field->drawsFittedText());
    }

private:
    // The first and last columns of the field's inside that hold ink, as the field draws itself.
    static std::pair<int, int> inkColumns(NumericEdit* field) {
        QImage image(field->size(), QImage::Format_RGB32);
        field->render(&image);
        const QRgb background = image.pixel(field->width() / 2, 3);
        int left = -1;
        int right = -1;
        for (int x = 3; x < image.width() - 3; ++x)
            for (int y = 3; y < image.height() - 3; ++y)
                if (qGray(image.pixel(x, y)) < qGray(background) / 2) {
                    if (left < 0)
                        left = x;
                    right = x;
                }
        return {left, right};
    }

    // What the label laid over the field displays in the fitted font, empty while none shows;
    // without the left-to-right mark that keeps its direction.
    static QString fittedDisplay(NumericEdit* field) {
        const auto* label = field->findChild<QLabel*>();
        if (!label || !label->isVisible())
            return {};
        if (label->font() != field->textFit().font)
            return QStringLiteral("(another font)");
        const QString shown = label->text();
        return shown.startsWith(QChar(0x200E)) ? shown.mid(1) : QStringLiteral("(no mark)");
    }

    // The field's line of text as the style lays out a line edit's contents, less the two
    // pixels a line edit keeps free at each end.
    static QRect textLine(NumericEdit* field) {
        QStyleOptionFrame option;
        option.initFrom(field);
        option.lineWidth =
            field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
        option.features = QStyleOptionFrame::None;
        const QRect contents =
            field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
        return contents.adjusted(2, 0, -2, 0);
    }
    static qreal lineWidth(NumericEdit* field) { return textLine(field).width(); }
};

QTEST_MAIN(FieldFitTest)
#include "field_fit_test.moc"
