#include "qt_translations.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace dorvane {

void installQtTranslations(QGuiApplication& application) {
    // Qt turns the whole application right-to-left when a translation says its language is;
    // the window's design places every control from the left, so that is ruled out first.
    application.setLayoutDirection(Qt::LeftToRight);
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace dorvane
