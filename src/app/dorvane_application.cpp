#include "dorvane_application.h"

#include "application_title.h"
#include "close_signals.h"
#include "error_box.h"
#include "file_io.h"
#include "window_icon.h"

#include <QFile>
#include <QSessionManager>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace dorvane {

namespace {

const QString kApplicationVersion = QStringLiteral("1.0.1");

// The window while the message loop runs, for a save when the process ends from inside it.
TMainForm* g_formInLoop = nullptr;
std::thread::id g_loopThread;

// Qt's X11 plugin calls exit() when the display connection breaks, with the window and its
// members still alive on main's stack: save what they hold, then end with a status that tells
// why. exit() from any other thread, or outside the loop, is left alone.
extern "C" void saveWhenEndedInLoop() {
    TMainForm* form = g_formInLoop;
    if (!form || std::this_thread::get_id() != g_loopThread)
        return;
    g_formInLoop = nullptr;
    form->endUnattended();
    form->runCloseQuery();
    std::fflush(nullptr);
    std::_Exit(DorvaneApplication::kDisplayLostExitCode);
}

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
        // A Quit from the window system is the session manager's Die: the session ends and
        // nobody answers a box any more.
        if (event->type() == QEvent::Quit && event->spontaneous() && m_form)
            m_form->endUnattended();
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
    connect(m_closeSignals, &CloseSignals::closeRequested, &form,
            [this, &form] { onCloseSignal(form); });
#ifndef QT_NO_SESSIONMANAGER
    // Qt asks for the commit of every save of type Both or Global, checkpoints included; only a
    // shutdown is followed by Die, which Qt delivers as a Quit that closes the window.
    connect(this, &QGuiApplication::commitDataRequest, &form, [&form](QSessionManager& manager) {
        form.saveForSession([&manager] { return manager.allowsInteraction(); });
        manager.release();
    });
#endif
    // Shown from inside the loop, as its first event.
    QMetaObject::invokeMethod(
        &form, [&form, request] { form.showAtStart(request); }, Qt::QueuedConnection);
    m_form = &form;
    connect(&form, &QObject::destroyed, this, [this] { m_form = nullptr; });
    static const bool saveAtExitRegistered = std::atexit(saveWhenEndedInLoop) == 0;
    if (saveAtExitRegistered) {
        g_loopThread = std::this_thread::get_id();
        g_formInLoop = &form;
    }
    exec();
    g_formInLoop = nullptr;
    m_ending = true;
    return 0;
}

void DorvaneApplication::onCloseSignal(TMainForm& form) {
    form.endUnattended();
    if (m_ending) {
        // Already ending: a box (or anything else) that still holds a loop goes at once.
        QCoreApplication::exit(0);
        return;
    }
    m_ending = true;
    form.close();
}

std::filesystem::path programFolder() {
    // The kernel gives the link as the executable's own path, with no links left in it.
    std::string executable;
    if (fileio::readLinkText("/proc/self/exe", executable) == 0 && executable.starts_with('/'))
        return std::filesystem::path(executable).parent_path();
    return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
}

} // namespace dorvane
