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
    // asked to end. Close requests come from the window, the session manager's end of the
    // session and SIGTERM, SIGINT and SIGHUP; a second signal ends whatever loop runs, a box
    // included. A session manager's save saves the state without closing. Returns the exit
    // code, 0. When the display connection breaks, Qt ends the process from inside the loop:
    // the state is saved first and the process ends with kDisplayLostExitCode.
    int run(TMainForm& form, ShowRequest request);

    // The exit status of a run whose display connection broke (EX_UNAVAILABLE).
    static constexpr int kDisplayLostExitCode = 69;

private:
    void onCloseSignal(TMainForm& form);

    CloseSignals* m_closeSignals = nullptr;
    TMainForm* m_form = nullptr;
    bool m_ending = false;
};

// The folder of the running executable, with links resolved.
std::filesystem::path programFolder();

} // namespace dorvane
