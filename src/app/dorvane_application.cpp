#include "dorvane_application.h"

#include "application_title.h"
#include "close_signals.h"
#include "error_box.h"
#include "window_icon.h"

#include <QFile>
#include <QSessionManager>

namespace dorvane {

namespace {
const QString kApplicationVersion = QStringLiteral("1.0.1");
} // namespace

DorvaneApplication::DorvaneApplication(int& argc, char** argv)
    : QApplication(argc, argv) {
    setApplicationName(applicationTitle());
    setApplicationDisplayName(applicationTitle());
    setApplicationVersion(kApplicationVersion);
    // For the window's title bar and taskbar entry, and for every message box.
    setWindowIcon(programIcon());
    // Ties the window to the installed desktop entry (taskbar icon and name).
    setDesktopFileName(QStringLiteral("org.dorvane.Dorvane"));
    // The window decides when the program ends ("Exit" or an accepted close request), not Qt's
    // count of open windows.
    setQuitOnLastWindowClosed(false);
    m_closeSignals = new CloseSignals(this);
}

bool DorvaneApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showErrorBox(currentExceptionMessage());
        return false;
    }
}

int DorvaneApplication::run(TMainForm& form, ShowRequest request) {
    // Queued, so that the loop ends only after the events already waiting have been handled.
    // exit() rather than quit(): quit() would first try to close the window, a close request
    // that "Exit" must not make.
    connect(
        &form, &TMainForm::endRequested, this, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    connect(m_closeSignals, &CloseSignals::closeRequested, &form, &QWidget::close);
#ifndef QT_NO_SESSIONMANAGER
    connect(this, &QGuiApplication::commitDataRequest, &form,
            [&form](QSessionManager&) { form.runCloseQuery(); });
#endif
    // Shown from inside the loop, as its first event.
    QMetaObject::invokeMethod(
        &form, [&form, request] { form.showAtStart(request); }, Qt::QueuedConnection);
    exec();
    return 0;
}

std::filesystem::path programFolder() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::canonical("/proc/self/exe", error);
    if (!error)
        return executable.parent_path();
    return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
}

} // namespace dorvane
