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
    // Ties the window to the installed desktop entry (taskbar icon and name).
    setDesktopFileName(QStringLiteral("org.dorvane.Dorvane"));
    // The window decides when the program ends ("Exit" or an accepted close request), not Qt's
    // count of open windows.
    setQuitOnLastWindowClosed(false);
    m_closeSignals = new CloseSignals(this);
}

bool DorvaneApplication::notify(QObject* receiver, QEvent* event) {
    try {
        // The icon goes to the application with the first show event, when the first window
        // exists and is not mapped yet. Given before that window exists, the pictures would be
        // converted for it twice: as Qt creates the native window and again for the widget.
        if (!m_windowIconGiven && event->type() == QEvent::Show) {
            m_windowIconGiven = true;
            setWindowIcon(dorvane::windowIcon());
        }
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
