#include "display_choice.h"

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace dorvane {

namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string failureLine(const DisplayEnvironment& environment) {
    const auto& x = environment.display;
    const auto& wayland = environment.waylandDisplay;
    std::string line = "dorvane: cannot open ";
    if (x)
        line += "the X display " + quoted(*x) + " (DISPLAY)";
    if (x && wayland)
        line += " nor ";
    if (wayland)
        line += "the Wayland display " + quoted(*wayland) + " (WAYLAND_DISPLAY)";
    return line;
}

} // namespace

DisplayEnvironment displayEnvironment() {
    return {variable("QT_QPA_PLATFORM"), variable("DISPLAY"), variable("WAYLAND_DISPLAY")};
}

DisplayChoice chooseDisplay(const DisplayEnvironment& environment) {
    DisplayChoice choice;
    if (environment.qpaPlatform) {
        // The user's own choice may need no display at all (offscreen, vnc).
        choice.failureLine = "dorvane: cannot start on the platform " +
                             quoted(*environment.qpaPlatform) + " set in QT_QPA_PLATFORM";
        return choice;
    }
    if (!environment.display && !environment.waylandDisplay) {
        choice.noDisplayLine =
            "dorvane: no display to open: neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) "
            "is set";
        return choice;
    }
    if (environment.display)
        choice.platform = environment.waylandDisplay ? "xcb;wayland" : "xcb";
    else
        choice.platform = "wayland";
    choice.failureLine = failureLine(environment);
    return choice;
}

namespace {

struct HeldMessage {
    QtMsgType type;
    std::string file;
    int line;
    std::string function;
    std::string category;
    QString text;
};

// A message handler is a plain function: the watch's state has to be reachable from it.
struct WatchState {
    std::string failureLine;
    QtMessageHandler previous = nullptr;
    std::vector<HeldMessage> held;
};
std::optional<WatchState> watchState;

const char* orEmpty(const char* text) { return text ? text : ""; }

// Puts the previous handler back and hands it what was held back.
void endWatch() {
    qInstallMessageHandler(watchState->previous);
    const std::vector<HeldMessage> held = std::move(watchState->held);
    watchState.reset();
    for (const HeldMessage& message : held) {
        qt_message_output(message.type,
                          QMessageLogContext(message.file.c_str(), message.line,
                                             message.function.c_str(), message.category.c_str()),
                          message.text);
    }
}

void watchMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        watchState->held.push_back({type, orEmpty(context.file), context.line,
                                    orEmpty(context.function), orEmpty(context.category), text});
        return;
    }
    // Qt ends a start without any platform with a fatal message about its platform plugins; the
    // messages before it only tell the same in Qt's words.
    if (text.contains(QLatin1String("platform plugin"))) {
        std::fputs((watchState->failureLine + "\n").c_str(), stderr);
        std::_Exit(1);
    }
    // Any other fatal message is Qt's own: show what came before it, then let Qt abort.
    endWatch();
    qt_message_output(type, context, text);
}

} // namespace

PlatformStartWatch::PlatformStartWatch(std::string failureLine) {
    watchState.emplace(WatchState{std::move(failureLine), nullptr, {}});
    watchState->previous = qInstallMessageHandler(watchMessages);
}

PlatformStartWatch::~PlatformStartWatch() {
    if (watchState)
        endWatch();
}

} // namespace dorvane
