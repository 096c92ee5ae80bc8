// Qt's own translations under the user's language: the fields' edit menu in the captions Qt's
// line edit has in that language, the window left to right whatever the language's direction.
#include "field_edit_menu.h"
#include "numeric_edit.h"
#include "qt_translations.h"

#include <QApplication>
#include <QTest>
#include <QTranslator>

#include <memory>

using namespace dorvane;

// Runs one data-driven test per locale, comparing the text and direction of a numeric field's edit
// menu with the row's expected values. Each row makes its locale the default, installs the
// translations and only then builds the field and menu. The default locale and the application's
// translators are process-wide, so cleanup, which Qt Test runs after each row, even a failed one,
// resets both before the next.
class QtTranslationsTest : public QObject {
    Q_OBJECT
private slots:
    void editMenuCaptions_data();
    void editMenuCaptions();
    void cleanup();
};

void QtTranslationsTest::editMenuCaptions_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("captions"); // undo, cut, copy, paste, delete, select all
    QTest::addColumn<Qt::LayoutDirection>("menuDirection");
    QTest::newRow("de_DE") << "de_DE"
                           << QStringList{"&Rückgängig", "&Ausschneiden", "&Kopieren",
                                          "Einf&ügen",   "Löschen",       "Alles auswählen"}
                           << Qt::LeftToRight;
    QTest::newRow("fr_FR") << "fr_FR" << QStringList{"&Annuler", "Co&uper",   "Cop&ier",
                                                     "Co&ller",  "Supprimer", "Tout sélectionner"}
                           << Qt::LeftToRight;
    // The one row where the two directions differ: the menu is expected right to left while the
    // application stays left to right.
    QTest::newRow("he_IL") << "he_IL"
                           << QStringList{"&בטל", "&גזור", "הע&תק", "ה&דבק", "מחק", "בחר הכל"}
                           << Qt::RightToLeft;
    // No Qt translation for the language: the program's own captions, with their accelerators.
    QTest::newRow("en_US") << "en_US" << QStringList{"&Undo",  "Cu&t",    "&Copy",
                                                     "&Paste", "&Delete", "Select &All"}
                           << Qt::LeftToRight;
    QTest::newRow("sw_KE") << "sw_KE" << QStringList{"&Undo",  "Cu&t",    "&Copy",
                                                     "&Paste", "&Delete", "Select &All"}
                           << Qt::LeftToRight;
}

void QtTranslationsTest::editMenuCaptions() {
    QFETCH(QString, locale);
    QFETCH(QStringList, captions);
    QFETCH(Qt::LayoutDirection, menuDirection);
    // Set before the install call, which receives only the application and no locale.
    QLocale::setDefault(QLocale(locale));
    installQtTranslations(*qApp);
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);

    NumericEdit field(NumericEdit::DisplayFormat::Currency, exampleRegionalSettings());
    // Declared after the field, so the menu is destroyed first, while its field still exists.
    const std::unique_ptr<QMenu> menu(createFieldEditMenu(&field));
    QStringList shown;
    // The lists are compared by position, so these names must keep the order of the captions
    // column.
    for (const char* name : {"undo", "cut", "copy", "paste", "delete", "selectAll"})
        shown << fieldEditMenuEntry(*menu, name)->text();
    QCOMPARE(shown, captions);
    QCOMPARE(menu->layoutDirection(), menuDirection);
}

void QtTranslationsTest::cleanup() {
    // findChildren returns a separate list, so deleting a translator does not disturb the loop.
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    QLocale::setDefault(QLocale::c());
}

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
