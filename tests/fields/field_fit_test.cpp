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

#include <memory>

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
    // What the label laid over the field displays in the fitted font, empty while none shows.
    static QString fittedDisplay(NumericEdit* field) {
        const auto* label = field->findChild<QLabel*>();
        if (!label || !label->isVisible())
            return {};
        return label->font() == field->textFit().font ? label->text()
                                                      : QStringLiteral("(another font)");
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
