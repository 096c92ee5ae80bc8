#pragma once

#include <optional>
#include <string>

namespace dorvane {

// The variables that decide which display the window goes to. An empty value counts as unset.
struct DisplayEnvironment {
    std::optional<std::string> qpaPlatform;    // QT_QPA_PLATFORM, the user's own choice
    std::optional<std::string> display;        // DISPLAY, an X server
    std::optional<std::string> waylandDisplay; // WAYLAND_DISPLAY, a Wayland compositor
};

// Reads the three variables from the process environment.
DisplayEnvironment displayEnvironment();

// Where to start, decided before the application object exists.
struct DisplayChoice {
    // The platform list to put into QT_QPA_PLATFORM; empty leaves the variable as it is.
    std::string platform;
    // Non-empty when there is no display to try: the one line to print before exiting with 1.
    std::string noDisplayLine;
    // The one line to print when the platform chosen cannot be started after all (a display
    // that is set but cannot be opened).
    std::string failureLine;
};

// An X server wins whenever DISPLAY is set, so that the window can place itself also in a
// Wayland session (through XWayland); the Wayland compositor is the fallback when the X server
// cannot be opened. A platform the user set in QT_QPA_PLATFORM is left alone. Never throws
// except std::bad_alloc.
DisplayChoice chooseDisplay(const DisplayEnvironment& environment);

// While it lives, a failure of Qt to start any platform ends the program with `failureLine` on
// standard error and exit status 1, where Qt would print misleading advice and abort. Qt's other
// messages meanwhile are held back and passed on when the watch ends, so that a start that
// succeeds (perhaps on the fallback platform) still shows them. One watch at a time.
class PlatformStartWatch {
public:
    explicit PlatformStartWatch(std::string failureLine);
    ~PlatformStartWatch();
    PlatformStartWatch(const PlatformStartWatch&) = delete;
    PlatformStartWatch& operator=(const PlatformStartWatch&) = delete;
};

} // namespace dorvane
