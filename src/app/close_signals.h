#pragma once

#include <QObject>

class QSocketNotifier;

namespace dorvane {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the user-interface thread. The signal
// handler only writes one byte into a pipe; a socket notifier reads it from the event loop, so
// no Qt call ever runs inside the handler. One instance per process.
class CloseSignals : public QObject {
    Q_OBJECT
public:
    explicit CloseSignals(QObject* parent = nullptr);
    // Ignores the three signals from here on (the program is ending) and closes the pipe.
    ~CloseSignals() override;

    // Whether the pipe and the handlers were set up (false leaves the default actions).
    bool isActive() const { return m_notifier != nullptr; }

signals:
    void closeRequested();

private:
    void drainPipe();

    QSocketNotifier* m_notifier = nullptr;
};

// Ignores SIGPIPE and SIGXFSZ for the whole run, so that a write to a pipe nobody reads (a closed
// standard error) or beyond a file-size limit fails with an error the caller reports, instead of
// ending the program in the middle of a save.
void ignoreWriteSignals();

} // namespace dorvane
