#include "dorvane_application.h"
#include "main_form.h"
#include "regional_settings.h"

int main(int argc, char* argv[]) {
    dorvane::DorvaneApplication application(argc, argv);
    dorvane::TMainForm MainForm(dorvane::regionalSettingsFromLocale(""), dorvane::programFolder());
    return application.run(MainForm, dorvane::ShowRequest::Normal);
}
