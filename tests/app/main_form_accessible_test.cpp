// The calculator window as assistive tools see it, through Qt's accessibility interfaces on the
// offscreen platform: one frame named "Dorvane", a plain panel, labels tied to their fields.
#include "main_form.h"

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace dorvane;

namespace {

// Qt's accessibility cache owns the interface: callers must not delete it or keep it beyond the
// life of the object.
QAccessibleInterface* accessibleOf(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

class MainFormAccessibleTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and every data row, so each gets a new window. The folder is a member
    // and serves all of them.
    void init() {
        QVERIFY(m_folder.isValid());
        m_form = std::make_unique<TMainForm>(
            exampleRegionalSettings(),
            SettingsLocation{std::filesystem::path(m_folder.path().toStdString())});
    }
    // The window goes before the next one is made and while the application and the settings
    // folder still exist.
    void cleanup() { m_form.reset(); }

    void windowIsOneNamedFrame() {
        QAccessibleInterface* window = accessibleOf(m_form.get());
        QVERIFY(window);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Dorvane"));
        QAccessibleInterface* panel = accessibleOf(m_form->Panel1);
        QCOMPARE(panel->role(), QAccessible::Pane);
        QCOMPARE(panel->parent(), window);
        // The panel is the window's only direct child; a control placed beside it instead of on it
        // would raise this count.
        QCOMPARE(window->childCount(), 1);
    }

    // Each field's label names it and is its labelled-by relation; the results say read-only.
    void fieldsNamedAndLabelled_data() {
        // The object name by which findChild() looks the field up, not a text the user sees.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("rate") << "VatRateEdit"
                              << "VAT Rate"
                              << "VAT Rate:" << false;
        QTest::newRow("gross") << "GrossEdit"
                               << "Incl VAT"
                               << "Incl VAT :" << false;
        QTest::newRow("VAT") << "VATEdit"
                             << "VAT"
                             << "VAT:" << true;
        QTest::newRow("net") << "NettEdit"
                             << "Excl VAT"
                             << "Excl VAT :" << true;
    }
    void fieldsNamedAndLabelled() {
        QFETCH(QString, field);
        QFETCH(QString, name);
        QFETCH(QString, label);
        QFETCH(bool, readOnly);
        auto* widget = m_form->findChild<NumericEdit*>(field);
        QVERIFY(widget);
        QAccessibleInterface* accessible = accessibleOf(widget);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QCOMPARE(accessible->state().readOnly, readOnly);
        QCOMPARE(accessible->state().editable, !readOnly);
        // A read-only field must offer no editing interface at all: for "VATEdit" the pointer is
        // null and the flag true, for "GrossEdit" both sides are false.
        QCOMPARE(accessible->editableTextInterface() == nullptr, readOnly);
        // Each entry pairs the related object with the kind of relation. The label keeps its
        // colon, "VAT Rate:", while the field's own name is "VAT Rate".
        const auto labels = accessible->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->text(QAccessible::Name), label);
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<TMainForm> m_form;
};

QTEST_MAIN(MainFormAccessibleTest)
#include "main_form_accessible_test.moc"
