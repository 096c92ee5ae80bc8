#include "close_signals.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace dorvane {

namespace {

constexpr std::array kHandledSignals{SIGTERM, SIGINT, SIGHUP};

// Read and write ends of the self-pipe; only touched by the handler through the write end.
int g_pipe[2] = {-1, -1};

extern "C" void onCloseSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a pending request; losing this byte loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

void setHandler(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

CloseSignals::CloseSignals(QObject* parent)
    : QObject(parent) {
    if (g_pipe[0] != -1 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("Dorvane: cannot watch for termination signals");
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CloseSignals::drainPipe);
    for (int signal : kHandledSignals)
        setHandler(signal, onCloseSignal);
}

CloseSignals::~CloseSignals() {
    if (!m_notifier)
        return;
    // The program is ending: a signal from here on has nothing left to close, and its default
    // action would end the process with a failure status after the state has been saved.
    for (int signal : kHandledSignals)
        setHandler(signal, SIG_IGN);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void ignoreWriteSignals() {
    for (int signal : {SIGPIPE, SIGXFSZ})
        setHandler(signal, SIG_IGN);
}

void CloseSignals::drainPipe() {
    // Several signals before the loop came round make one close request.
    char buffer[64];
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
    }
    emit closeRequested();
}

} // namespace dorvane
