#pragma once

#include "main_form.h"

#include <QApplication>

#include <filesystem>

namespace dorvane {

class CloseSignals;

// The application object: title "Dorvane", version 1.0.1, the program's icon, and the last line
// of defence that keeps exceptions from crossing Qt's event loop.
class DorvaneApplication : public QApplication {
    Q_OBJECT
public:
    DorvaneApplication(int& argc, char** argv);

    // Delivers the event; an exception that escapes the receiver goes to the error box.
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows `form` as the launcher asked and runs the message loop until the application is
    // asked to end. Close requests come from the window, the session manager's log-out query
    // (close query only) and SIGTERM, SIGINT and SIGHUP. Returns the exit code, 0.
    int run(TMainForm& form, ShowRequest request);

private:
    CloseSignals* m_closeSignals = nullptr;
};

// The folder of the running executable, with links resolved.
std::filesystem::path programFolder();

} // namespace dorvane
