// A field holding a text too long to hand to its line edit draws the characters around the caret
// itself. It must answer keys and the mouse as a line edit does and look the same: checked here
// against a plain line edit given the same text, size and font, step by step.
#include "caret_steps.h"
#include "numeric_edit.h"
#include "regional_settings.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QStyleHints>
#include <QTextLayout>
#include <QtTest>

#include <functional>
#include <limits>
#include <memory>

using dorvane::NumericEdit;

namespace {

// One step applied alike to the field and to the line edit beside it.
using Action = std::function<void(QWidget*)>;

Action key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1) {
    return [=](QWidget* w) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(w, k, modifiers);
    };
}

Action typed(char c) {
    return [=](QWidget* w) { QTest::keyClick(w, c); };
}

// A point on the text's line, `fromRight` pixels left of the field's right edge.
QPoint onLine(QWidget* w, int fromRight) { return {w->width() - fromRight, w->height() / 2}; }

Action click(int fromRight, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return
        [=](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, modifiers, onLine(w, fromRight)); };
}

Action doubleClick(int fromRight) {
    return [=](QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton, {}, onLine(w, fromRight));
        QTest::mouseDClick(w, Qt::LeftButton, {}, onLine(w, fromRight));
    };
}

Action drag(int fromRight, int toRight) {
    return [=](QWidget* w) {
        QTest::mousePress(w, Qt::LeftButton, {}, onLine(w, fromRight));
        QMouseEvent move(QEvent::MouseMove, onLine(w, toRight), w->mapToGlobal(onLine(w, toRight)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QTest::mouseRelease(w, Qt::LeftButton, {}, onLine(w, toRight));
    };
}

// What a user sees of a field's text and its caret and selection.
struct Seen {
    QString text;
    int caret;
    int selectionStart;
    QString selected;
    QImage image;
};

// Gives `field` `text` as a user does: pasted over its whole text, with the focus in it.
void pasteWhole(NumericEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

Seen seenIn(QLineEdit* w) {
    return {w->text(), w->cursorPosition(), w->selectionStart(), w->selectedText(),
            w->grab().toImage()};
}

} // namespace

Q_DECLARE_METATYPE(QList<Action>)

class TextWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A steady caret, drawn in every picture.
        QGuiApplication::styleHints()->setCursorFlashTime(0);
    }

    // The steps by character and word agree with the line edit's own layout at every offset.
    void caretStepsAgreeWithTheLayout_data() {
        QTest::addColumn<QString>("text");
        QTest::addRow("digits") << QStringLiteral("1234567890");
        QTest::addRow("decimal") << QStringLiteral("12.50");
        QTest::addRow("grouped") << QStringLiteral("-1,234,567.8901");
        QTest::addRow("spaces") << QStringLiteral("  12  34 5  ");
        QTest::addRow("runs of punctuation") << QStringLiteral("1..,2--3'4\"5");
        QTest::addRow("no-break spaces") << QStringLiteral("1\u00a0234\u202f567,8");
        QTest::addRow("apostrophe grouping") << QStringLiteral("1\u2019234\u2019567.5");
        QTest::addRow("surrogate pair") << QStringLiteral("1\U0001F600 2\U0001D7D93");
        QTest::addRow("letters") << QStringLiteral("1.5e+10 Fr.");
        QTest::addRow("empty") << QString();
    }

    void caretStepsAgreeWithTheLayout() {
        QFETCH(QString, text);
        QTextLayout layout(text, QApplication::font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (int at = 0; at <= text.size(); ++at) {
            const QByteArray where = QByteArray::number(at);
            QVERIFY2(dorvane::nextCharacterPosition(text, at) == layout.nextCursorPosition(at),
                     where);
            QVERIFY2(dorvane::previousCharacterPosition(text, at) ==
                         layout.previousCursorPosition(at),
                     where);
            QVERIFY2(dorvane::nextWordPosition(text, at) ==
                         layout.nextCursorPosition(at, QTextLayout::SkipWords),
                     where);
            QVERIFY2(dorvane::previousWordPosition(text, at) ==
                         layout.previousCursorPosition(at, QTextLayout::SkipWords),
                     where);
        }
    }

    void answersAndLooksAsALineEdit_data() {
        QTest::addColumn<QList<Action>>("actions");
        // Whether the picture is compared too: after an edit that removes what lay left of the
        // view, a line edit shows the same text differently on its first and second painting.
        QTest::addColumn<bool>("samePicture");
        const auto row = [](const char* name, QList<Action> actions, bool samePicture = true) {
            QTest::addRow("%s", name) << actions << samePicture;
        };
        row("at the end", {});
        row("three left", {key(Qt::Key_Left, {}, 3)});
        row("home", {key(Qt::Key_Home)});
        row("home, five right", {key(Qt::Key_Home), key(Qt::Key_Right, {}, 5)});
        row("words back", {key(Qt::Key_Left, Qt::ControlModifier, 3)});
        row("word on from home", {key(Qt::Key_Home), key(Qt::Key_Right, Qt::ControlModifier)});
        row("select four back", {key(Qt::Key_Left, Qt::ShiftModifier, 4)});
        row("select words back", {key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, 2)});
        row("select all from home", {key(Qt::Key_Home), key(Qt::Key_End, Qt::ShiftModifier)});
        row("select, then left", {key(Qt::Key_Left, {}, 3),
                                  key(Qt::Key_Right, Qt::ShiftModifier, 2), key(Qt::Key_Left)});
        row("select, then right", {key(Qt::Key_Left, Qt::ShiftModifier, 2), key(Qt::Key_Right)});
        row("backspace twice", {key(Qt::Key_Backspace, {}, 2)});
        row("delete in the middle", {key(Qt::Key_Left, {}, 7), key(Qt::Key_Delete, {}, 2)});
        row("delete at the end", {key(Qt::Key_Delete)});
        row("delete a selection", {key(Qt::Key_Left, Qt::ShiftModifier, 3), key(Qt::Key_Delete)});
        row("typing at home", {key(Qt::Key_Home), typed('5'), typed('6')});
        row("typing, undone", {key(Qt::Key_Left, {}, 2), typed('5'), typed('6'),
                               key(Qt::Key_Z, Qt::ControlModifier)});
        row("word deleted back", {key(Qt::Key_Backspace, Qt::ControlModifier)}, false);
        row("word deleted on", {key(Qt::Key_Home), key(Qt::Key_Delete, Qt::ControlModifier)});
        row("typing, undone, redone", {typed('5'), typed('6'), key(Qt::Key_Z, Qt::ControlModifier),
                                       key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier)});
        row("all replaced by a digit", {key(Qt::Key_A, Qt::ControlModifier), typed('7')});
        row("all replaced, undone",
            {key(Qt::Key_A, Qt::ControlModifier), typed('7'), key(Qt::Key_Z, Qt::ControlModifier)});
        row("cut, pasted back",
            {key(Qt::Key_Left, Qt::ShiftModifier, 3), key(Qt::Key_X, Qt::ControlModifier),
             key(Qt::Key_Left, {}, 2), key(Qt::Key_V, Qt::ControlModifier)});
        row("copied, pasted at home",
            {key(Qt::Key_Left, Qt::ShiftModifier, 2), key(Qt::Key_C, Qt::ControlModifier),
             key(Qt::Key_Home), key(Qt::Key_V, Qt::ControlModifier)});
        row("click", {click(40)});
        row("click after home", {key(Qt::Key_Home), click(30)});
        row("shift click", {key(Qt::Key_Left, {}, 4), click(60, Qt::ShiftModifier)});
        row("double click", {key(Qt::Key_Home), key(Qt::Key_Right, {}, 12), doubleClick(50)});
        row("drag", {key(Qt::Key_Left, {}, 20), drag(20, 70)});
    }

    void answersAndLooksAsALineEdit() {
        QFETCH(QList<Action>, actions);
        QFETCH(bool, samePicture);
        // Two words of digits around the decimal separator, each longer than any view.
        const QString digits = QStringLiteral("1234567890").repeated(600);
        const QString text = digits + QLatin1Char('.') + digits;
        QVERIFY(text.size() > NumericEdit::kLongTextLength);

        QWidget window;
        window.resize(200, 100);
        auto* field = new NumericEdit(NumericEdit::DisplayFormat::Float,
                                      dorvane::exampleRegionalSettings(), &window);
        auto* lineEdit = new QLineEdit(&window);
        for (QLineEdit* w : {static_cast<QLineEdit*>(field), lineEdit})
            w->setGeometry(10, 10, 160, 24);
        lineEdit->move(10, 50);
        lineEdit->setAlignment(Qt::AlignRight);
        lineEdit->setMaxLength(std::numeric_limits<int>::max());
        // Whole-pixel advances: the field lays out only the part it draws, and where a
        // character falls within a pixel otherwise depends on every character before it.
        QFont font = field->font();
        font.setHintingPreference(QFont::PreferFullHinting);
        field->setFont(font);
        lineEdit->setFont(font);
        QStringList reported;
        field->setErrorHandler([&](const QString& message) { reported << message; });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        pasteWhole(field, text);
        QCOMPARE(field->text(), text);
        QVERIFY(field->drawsTextWindow());
        QCoreApplication::processEvents();
        for (const Action& act : actions) {
            act(field);
            QCoreApplication::processEvents();
        }
        const Seen inField = seenIn(field);

        lineEdit->setFocus();
        lineEdit->setText(text);
        QCoreApplication::processEvents();
        for (const Action& act : actions) {
            act(lineEdit);
            QCoreApplication::processEvents();
        }
        const Seen inLineEdit = seenIn(lineEdit);

        QCOMPARE(inField.text, inLineEdit.text);
        QCOMPARE(inField.caret, inLineEdit.caret);
        QCOMPARE(inField.selectionStart, inLineEdit.selectionStart);
        QCOMPARE(inField.selected, inLineEdit.selected);
        if (samePicture && inField.image != inLineEdit.image) {
            inField.image.save(QDir::temp().filePath("text-window-field.png"));
            inLineEdit.image.save(QDir::temp().filePath("text-window-line-edit.png"));
            QFAIL("the field draws its text otherwise than a line edit (pictures in the "
                  "temporary folder)");
        }
    }

    // Typed past the length a line edit is given, the text is handed over and stays handed over
    // while its edits can be undone; a new text of ordinary length goes back to the line edit.
    void typingPastTheLimitHandsTheTextOver() {
        const QString text =
            QStringLiteral("1234567890").repeated(NumericEdit::kLongTextLength / 10);
        NumericEdit field(NumericEdit::DisplayFormat::Float, dorvane::exampleRegionalSettings());
        field.setErrorHandler([](const QString&) {});
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        pasteWhole(&field, text);
        QVERIFY(!field.drawsTextWindow());
        QTest::keyClick(&field, '5');
        QVERIFY(field.drawsTextWindow());
        QTest::keyClick(&field, Qt::Key_Backspace);
        QCOMPARE(field.text(), text);
        QVERIFY(field.drawsTextWindow());
        QVERIFY(field.canUndoEdit());
        QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(field.text(), text + QLatin1Char('5'));
        QCOMPARE(field.storedText(), field.text());
        QVERIFY(field.isEdited());
        field.setFieldText(QStringLiteral("12.5"));
        QVERIFY(!field.drawsTextWindow());
        QCOMPARE(field.text(), QStringLiteral("12.50"));
    }

    // What a screen reader asks of the drawn text: where a character is, which one is at a point.
    void charactersAreFoundWhereTheyAreDrawn() {
        const QString text = QStringLiteral("1234567890").repeated(2000);
        NumericEdit field(NumericEdit::DisplayFormat::Float, dorvane::exampleRegionalSettings());
        field.resize(160, 24);
        field.setErrorHandler([](const QString&) {});
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        pasteWhole(&field, text);
        QVERIFY(field.drawsTextWindow());
        for (const int caret : {static_cast<int>(text.size()), 9000, 0}) {
            field.setCursorPosition(caret);
            int shown = 0;
            for (int offset = std::max(0, caret - 40); offset < caret + 40; ++offset) {
                const QRect rect = field.characterRect(offset);
                if (rect.isEmpty() || !field.rect().contains(rect.center()))
                    continue;
                ++shown;
                QCOMPARE(field.characterAt(rect.center()), offset);
            }
            // The line is 150 pixels wide, a digit about 6.
            QVERIFY2(shown >= 15, qPrintable(QString::number(shown)));
            QVERIFY(field.characterRect(caret + 2000).isEmpty() || caret + 2000 >= text.size());
        }
    }
};

QTEST_MAIN(TextWindowTest)
#include "text_window_test.moc"
