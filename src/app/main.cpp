/*
 * Chooses the display from the environment, then builds the application object, the form and the
 * message loop in that order, because the platform variable must be set before Qt reads it and the
 * font lookup needs the application object.
 */
#include "close_signals.h"
#include "display_choice.h"
#include "dorvane_application.h"
#include "main_form.h"
#include "qt_translations.h"
#include "regional_settings.h"
#include "session_bus.h"
#include "settings_location.h"

#include <QByteArray>

#include <cstdio>
#include <optional>

int main(int argc, char* argv[]) {
    dorvane::ignoreWriteSignals();
    const dorvane::DisplayChoice display = dorvane::chooseDisplay(dorvane::displayEnvironment());
    if (!display.noDisplayLine.empty()) {
        std::fprintf(stderr, "%s\n", display.noDisplayLine.c_str());
        return 1;
    }
    // With both DISPLAY and WAYLAND_DISPLAY set this is "xcb;wayland", so Qt tries X11 first.
    if (!display.platform.empty())
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(display.platform));
    // Held in an optional so that reset() can end the watch, and release the held messages, before
    // the form is built.
    std::optional<dorvane::PlatformStartWatch> watch(std::in_place, display.failureLine);
    dorvane::keepSessionBusFromAutolaunching();
    dorvane::DorvaneApplication application(argc, argv);
    dorvane::installQtTranslations(application);
    watch.reset();

    application.setFont(dorvane::TMainForm::designFont());
    const auto settings = dorvane::settingsLocation(dorvane::programFolder(), "Dorvan.ini",
                                                    dorvane::userFoldersFromEnvironment());
    // QApplication has set the process's locale from the environment by now.
    dorvane::TMainForm MainForm(dorvane::regionalSettingsFromProcessLocale(), settings);
    // The form is declared after the application, so it is destroyed first, while Qt is still
    // usable.
    return application.run(MainForm, dorvane::ShowRequest::Normal);
}
