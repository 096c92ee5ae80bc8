// What assistive tools get from the numeric fields: Qt's own accessibility interfaces, queried as
// its AT-SPI bridge queries them, on the offscreen platform.
#include "numeric_edit.h"
#include "numeric_edit_accessible.h"
#include "regional_settings.h"

#include <QAccessible>
#include <QApplication>
#include <QVBoxLayout>
#include <QtTest>

using dorvane::Amount;
using dorvane::exampleRegionalSettings;
using dorvane::NumericEdit;

namespace {

class FieldWindow : public QWidget {
public:
    FieldWindow() {
        auto* layout = new QVBoxLayout(this);
        rate = new NumericEdit(NumericEdit::DisplayFormat::Float, exampleRegionalSettings(), this);
        gross =
            new NumericEdit(NumericEdit::DisplayFormat::Currency, exampleRegionalSettings(), this);
        result =
            new NumericEdit(NumericEdit::DisplayFormat::Currency, exampleRegionalSettings(), this);
        result->setFieldReadOnly(true);
        for (NumericEdit* field : {rate, gross, result})
            layout->addWidget(field);
    }
    NumericEdit* rate;
    NumericEdit* gross;
    NumericEdit* result;
};

QAccessibleInterface* accessibleOf(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget);
}

} // namespace

class NumericEditAccessibleTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_window = std::make_unique<FieldWindow>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    // A result field is read-only to tools, offers nothing to write through, and reads as text.
    void resultFieldIsReadOnlyText() {
        m_window->result->setAmountValue(Amount{148936});
        QAccessibleInterface* field = accessibleOf(m_window->result);
        QVERIFY(field);
        QCOMPARE(field->role(), QAccessible::EditableText);
        QVERIFY(field->state().readOnly);
        QVERIFY(!field->state().editable);
        QVERIFY(field->state().focusable);
        QVERIFY(field->editableTextInterface() == nullptr);
        QAccessibleTextInterface* text = field->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 6);
        QCOMPARE(text->text(0, -1), QStringLiteral("$14.89"));
        QCOMPARE(field->text(QAccessible::Value), QStringLiteral("$14.89"));
    }

    // Whatever a tool tries, the result keeps its text and its value; its caret still moves.
    void resultFieldRefusesChanges() {
        NumericEdit* result = m_window->result;
        result->setAmountValue(Amount{148936});
        QAccessibleInterface* field = accessibleOf(result);
        field->setText(QAccessible::Value, QStringLiteral("999"));
        QCOMPARE(result->text(), QStringLiteral("$14.89"));
        QCOMPARE(result->storedText(), QStringLiteral("14.8936"));
        QVERIFY(!result->isEdited());

        QAccessibleTextInterface* text = field->textInterface();
        text->setCursorPosition(2);
        QCOMPARE(result->cursorPosition(), 2);
        QCOMPARE(text->cursorPosition(), 2);
        text->setSelection(0, 1, 3);
        QCOMPARE(result->selectedText(), QStringLiteral("14"));
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(start, 1);
        QCOMPARE(end, 3);
        QCOMPARE(text->selectionCount(), 1);
        text->removeSelection(0);
        QCOMPARE(text->selectionCount(), 0);
    }

    // An editable field offers editable text; what a tool writes is Set Text: filtered by the
    // character rule, stored, shown formatted and committed, as a paste of the whole text.
    void editableFieldTakesTextAsSetText_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("set value") << "value"
                                   << "$1,234.5x"
                                   << "1234.5"
                                   << "$1,234.50";
        QTest::newRow("replace all") << "replace"
                                     << "999"
                                     << "999"
                                     << "$999.00";
        QTest::newRow("insert at the start") << "insert"
                                             << "7"
                                             << "70.00"
                                             << "$70.00";
        QTest::newRow("delete all") << "delete"
                                    << ""
                                    << ""
                                    << "$0.00";
    }
    void editableFieldTakesTextAsSetText() {
        QFETCH(QString, how);
        QFETCH(QString, written);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        NumericEdit* gross = m_window->gross;
        QAccessibleInterface* field = accessibleOf(gross);
        QVERIFY(field->state().editable);
        QVERIFY(!field->state().readOnly);
        QAccessibleEditableTextInterface* editable = field->editableTextInterface();
        QVERIFY(editable);
        const int count = field->textInterface()->characterCount();
        if (how == QLatin1String("value"))
            field->setText(QAccessible::Value, written);
        else if (how == QLatin1String("replace"))
            editable->replaceText(0, count, written);
        else if (how == QLatin1String("insert"))
            editable->insertText(0, written);
        else
            editable->deleteText(0, count);
        QCOMPARE(gross->storedText(), stored);
        QCOMPARE(gross->committedText(), stored);
        QCOMPARE(gross->text(), shown);
        QVERIFY(!gross->isEdited());
    }

    // A rate too large to show goes to the error handler, never out into Qt's bridge.
    void rateBeyondDoubleGoesToErrorHandler() {
        // The list outlives this function: closing the window in cleanup() reports once more.
        m_reported.clear();
        m_window->rate->setErrorHandler([this](const QString& message) { m_reported << message; });
        const QString huge(400, QLatin1Char('9'));
        accessibleOf(m_window->rate)->setText(QAccessible::Value, huge);
        QCOMPARE(m_reported.size(), 1);
        QCOMPARE(m_window->rate->text(), QStringLiteral("0.00"));
    }

    // Tools learn the whole of a cut text from the description.
    void descriptionHoldsACutText() {
        m_window->result->setFixedWidth(60);
        m_window->result->setFieldText(QStringLiteral("922337203685477.58"));
        QAccessibleInterface* field = accessibleOf(m_window->result);
        QCOMPARE(field->text(QAccessible::Description), QStringLiteral("$922,337,203,685,477.58"));
        m_window->result->setAmountValue(Amount{10000});
        QCOMPARE(field->text(QAccessible::Description), QString());
    }

private:
    std::unique_ptr<FieldWindow> m_window;
    QStringList m_reported; // what the rate field's error handler was given
};

QTEST_MAIN(NumericEditAccessibleTest)
#include "numeric_edit_accessible_test.moc"
