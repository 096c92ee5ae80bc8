#include "dorvane_application.h"
#include "main_form.h"
#include "regional_settings.h"
#include "session_bus.h"
#include "settings_location.h"
#include "window_icon.h"

int main(int argc, char* argv[]) {
    dorvane::keepSessionBusFromAutolaunching();
    dorvane::DorvaneApplication application(argc, argv);
    application.setWindowIcon(dorvane::windowIcon());
    application.setFont(dorvane::TMainForm::designFont());
    const auto settings = dorvane::settingsLocation(dorvane::programFolder(), "Dorvan.ini",
                                                    dorvane::userFoldersFromEnvironment());
    dorvane::TMainForm MainForm(dorvane::regionalSettingsFromLocale(""), settings);
    return application.run(MainForm, dorvane::ShowRequest::Normal);
}
