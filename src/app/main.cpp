#include "dorvane_application.h"
#include "main_form.h"
#include "regional_settings.h"
#include "session_bus.h"
#include "window_icon.h"

int main(int argc, char* argv[]) {
    dorvane::keepSessionBusFromAutolaunching();
    dorvane::DorvaneApplication application(argc, argv);
    application.setWindowIcon(dorvane::windowIcon());
    application.setFont(dorvane::TMainForm::designFont());
    dorvane::TMainForm MainForm(dorvane::regionalSettingsFromLocale(""), dorvane::programFolder());
    return application.run(MainForm, dorvane::ShowRequest::Normal);
}
